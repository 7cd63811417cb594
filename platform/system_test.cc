/*
 * Checks the command line, the environment and the start of a sibling program with the real system
 * calls. A successful exec never returns, so that case runs in a forked child and is judged by the
 * child's exit status and by what the sibling wrote. The failing cases return a message and can
 * run in the test process itself.
 */
#include "platform/system.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(RealSystemTest, CommandLineJoinsTheWordsAfterTheProgram) {
  struct Case {
    std::vector<std::string> argv;
    const char* line;
  } cases[] = {{{"quintara"}, ""},
               {{"quintara", "LOCAL"}, "LOCAL"},
               {{"quintara", "FOSSIL", "SPLIT", "ALIAS"}, "FOSSIL SPLIT ALIAS"},
               {{"quintara", "a b", "c"}, "a b c"}};
  // Blanks inside a word are not quoted, so "a b" and "c" read the same as three words.
  for (Case& c : cases) {
    std::vector<char*> argv;
    for (std::string& word : c.argv) argv.push_back(word.data());
    RealSystem system(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(system.CommandLine(), c.line);
  }
}

TEST(RealSystemTest, GetEnv) {
  char* argv[] = {nullptr};
  RealSystem system(0, argv);
  setenv("QUINTARA_TEST_VARIABLE", "node 7", 1);
  EXPECT_EQ(system.GetEnv("QUINTARA_TEST_VARIABLE"), "node 7");
  unsetenv("QUINTARA_TEST_VARIABLE");
  EXPECT_EQ(system.GetEnv("QUINTARA_TEST_VARIABLE"), "");
}

// Sets up a directory holding a small script as the sibling. The file "ran" exists only once that
// script has run.
class ExecSiblingTest : public testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/quintara-exec-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    // The sibling records its name, its argument count and where it runs.
    std::ofstream(dir_ + "/zv_setup") << "#!/bin/sh\necho \"$0|$#|$(pwd)\" > " << dir_ << "/ran\n";
    // A newly written file has no execute permission, and execv would refuse it.
    chmod((dir_ + "/zv_setup").c_str(), 0755);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(ExecSiblingTest, ReplacesTheProcessWithTheProgramBesideIt) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    char* argv[] = {nullptr};
    RealSystem system(0, argv);
    // No such file exists. Only the directory part of the path is used.
    system.SetProgramPath(dir_ + "/quintara");
    bool hook = false;
    system.before_exec = [&] { hook = true; };
    // Moves away from dir_, so the script's report shows that the working directory is passed on
    // and plays no part in finding the program.
    if (chdir("/tmp") != 0) _exit(3);
    system.ExecSibling("zv_setup");
    // _exit ends the child without running the test program's exit handlers. The status tells the
    // failures apart: 3 no chdir, 2 the hook ran but the exec failed, 1 the hook did not run.
    _exit(hook ? 2 : 1);  // only reached when the exec failed
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The kernel hands a script's interpreter the path given to execv, so $0 is the full path
  // although argv[0] was the bare name.
  EXPECT_EQ(Slurp(dir_ + "/ran"), dir_ + "/zv_setup|0|/tmp\n");
}

TEST_F(ExecSiblingTest, FailureNamesThePathAndTheReason) {
  char* argv[] = {nullptr};
  RealSystem system(0, argv);
  system.SetProgramPath(dir_ + "/quintara");
  EXPECT_EQ(system.ExecSibling("zv_edit"), "Cannot run " + dir_ + "/zv_edit: No such file or directory");
  // No shell: the name is taken as it stands.
  EXPECT_EQ(system.ExecSibling("zv_setup;true"), "Cannot run " + dir_ + "/zv_setup;true: No such file or directory");
  // The slash is refused before any path is built, so the message quotes the name alone and gives
  // no system reason.
  EXPECT_EQ(system.ExecSibling("../bin/sh"), "Cannot run \"../bin/sh\": not a program name");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/ran"));

  // Without a test path the running program's own directory is used.
  RealSystem real(0, argv);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  EXPECT_EQ(real.ExecSibling("no-such-program"), "Cannot run " + self + "/no-such-program: No such file or directory");
}

}  // namespace
}  // namespace platform
