// The built zv_setup and zv_edit on a pseudo-terminal, as the sysop runs
// them: keys typed one at a time once the screen shows the program waiting,
// the terminal's picture rebuilt from what the program draws, and the files
// it leaves behind checked byte for byte.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "formats/player_file.h"
#include "platform/ansi_interpreter.h"
#include "platform/text_screen.h"
#include "tests/game_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr double kPatience = 15.0;  // seconds for the program to show a step

using e2e::Now;
using e2e::ReadFile;
using e2e::WriteFile;

// A fresh directory holding the built screen library; removed at the end.
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/quintara_companion_XXXXXX";
    path = mkdtemp(name);
    fs::copy_file(std::string(QUINTARA_BIN_DIR) + "/QUINTARA.SLB", path + "/QUINTARA.SLB");
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string File(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

// One program on a pseudo-terminal of 25 rows and 80 columns.
class PtyProgram {
 public:
  PtyProgram(const std::string& program, const std::string& dir) {
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      unsetenv("QUINTARA_CONSOLE");
      setenv("TERM", "xterm", 1);
      std::string path = std::string(QUINTARA_BIN_DIR) + "/" + program;
      execl(path.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PtyProgram() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  bool started() const { return pid_ > 0 && master_ >= 0; }

  // The terminal's picture as the program has drawn it so far.
  platform::TextScreen Screen() const {
    platform::TextScreen screen;
    platform::AnsiInterpreter ansi(screen);
    ansi.Feed(platform::Utf8ToCp437(output_));
    return screen;
  }

  // Waits until the terminal shows `text` at (row, col).
  bool WaitFor(int row, int col, const std::string& text) {
    return WaitUntil([&] { return Screen().RowText(row, col, static_cast<int>(text.size())) == text; });
  }
  // Waits until the cell at (row, col) has the attribute.
  bool WaitForAttr(int row, int col, uint8_t attr) {
    return WaitUntil([&] { return Screen().At(row, col).attr == attr; });
  }

  void Type(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else {
        struct pollfd p {master_, POLLOUT, 0};
        poll(&p, 1, 100);
      }
    }
  }
  // A lone Esc: nothing follows it, so the keyboard takes it as the key.
  void Esc() { Type("\x1b"); }

  // Waits for the program to end; its exit status, or -1.
  int ExitStatus() {
    double deadline = Now() + kPatience;
    while (Now() < deadline) {
      Pump(50);
      int status = 0;
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        exited_ = true;
        Pump(0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
    }
    return -1;
  }

  std::string Dump() const {
    platform::TextScreen screen = Screen();
    std::string text;
    for (int row = 1; row <= 25; ++row) text += platform::Cp437ToUtf8(screen.RowText(row)) + "\n";
    return text;
  }

 private:
  template <class F>
  bool WaitUntil(F&& shown) {
    double deadline = Now() + kPatience;
    for (;;) {
      if (shown()) return true;
      if (Now() > deadline) return false;
      Pump(100);
    }
  }

  // Reads what the program has written, waiting up to ms for it.
  void Pump(int ms) {
    struct pollfd p {master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return;
    char buffer[4096];
    for (;;) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return;
      output_.append(buffer, static_cast<size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  std::string output_;
};

#define STEP(call) ASSERT_TRUE(call) << "at " #call "\n" << program.Dump()

TEST(CompanionEndToEnd, SetupWritesTheConfigurationAndTheNodeTable) {
  TempDir dir;
  PtyProgram program("zv_setup", dir.path);
  ASSERT_TRUE(program.started());
  // A new site: after the notice, field 1 with its help.
  STEP(program.WaitFor(19, 4, "The name of your bulletin board"));
  program.Type("Quintarra Test BBS\r");
  STEP(program.WaitFor(18, 4, "SYSOP NAME"));
  program.Type("Sam Sysop\r");
  STEP(program.WaitFor(18, 4, "MULTI-NODE DOOR"));
  program.Type("y");  // fills the field; the field stays
  STEP(program.WaitFor(4, 28, "Y"));
  program.Type("\r");
  STEP(program.WaitFor(18, 4, "KEEP A LOG"));
  program.Type("y\r");
  STEP(program.WaitFor(18, 4, "BBS SOFTWARE"));
  program.Type("3\r");
  STEP(program.WaitFor(6, 28, "PCBoard "));
  STEP(program.WaitFor(7, 28, "DOOR.SYS"));
  STEP(program.WaitFor(11, 28, "PCBNODE"));
  STEP(program.WaitFor(18, 4, "DROP FILE NAME"));
  // Down to field 11, one field at a time.
  const char* helps[] = {"TEXT BULLETIN PATH", "ANSI BULLETIN PATH", "COMMENT LINE", "NODE NUMBER VARIABLE",
                         "NODE TABLE DIRECTORY"};
  for (const char* help : helps) {
    program.Type("\x1b[B");
    STEP(program.WaitFor(18, 4, help));
  }
  program.Type("\r");
  STEP(program.WaitFor(14, 30, "There is no DOORINFO.DAT"));
  program.Type("y");
  STEP(program.WaitFor(3, 8, "\xC9\xCD Node table DOORINFO.DAT"));
  STEP(program.WaitFor(6, 10, "  001 \xB3 03F8 \xB3  4  \xB3 "));
  program.Type("\r");
  STEP(program.WaitFor(18, 4, "PORT"));
  program.Type("\x1b" "c" "03E8");  // Alt-C, then the new port
  STEP(program.WaitFor(6, 18, "03E8"));
  program.Esc();  // done with the node: written
  STEP(program.WaitFor(18, 4, "NODE TABLE "));
  program.Esc();  // back to the form
  STEP(program.WaitFor(18, 4, "NODE TABLE DIRECTORY"));
  program.Esc();  // the table exists: on to the save prompt
  STEP(program.WaitFor(18, 4, "LEAVE SETUP"));
  program.Type("y");
  EXPECT_EQ(program.ExitStatus(), 0) << program.Dump();
  EXPECT_TRUE(program.WaitFor(5, 14, "Quintarra setup is complete.")) << program.Dump();

  EXPECT_EQ(ReadFile(dir.File("QUINTARA.CFG")),
            "Quintarra Test BBS\r\nSam Sysop\r\nY\r\nLOG\r\nPCBoard\r\nDOOR.SYS\r\n\r\n\r\n\r\nPCBNODE\r\n"
            "\r\n\r\n\r\n\r\n");
  std::string table = ReadFile(dir.File("DOORINFO.DAT"));
  ASSERT_EQ(table.size(), 250u * 46u);
  EXPECT_EQ(table.substr(0, 46), "03E84 " + std::string(40, ' '));
  EXPECT_EQ(table.substr(46, 46), "02F83 " + std::string(40, ' '));
}

PlayerRec Player(const std::string& name, int score) {
  PlayerRec p;
  p.PlayerName = name;
  p.MonthScore = Score{score} * kScoreUnit;
  p.DaysPlayed = 2;
  p.LastPlayed = "01-02-2026";
  for (size_t d = 1; d <= 31; ++d) p.HandsAllowed[d] = 3;
  return p;
}

TEST(CompanionEndToEnd, EditorEditsThenDeletesWithTheBackup) {
  TempDir dir;
  WriteFile(dir.File("QUINTARA.DAT"), EncodePlayer(Player("JOHN SMITH", 1200)) + EncodePlayer(Player("MARY JONES", 3400)));
  PtyProgram program("zv_edit", dir.path);
  ASSERT_TRUE(program.started());
  STEP(program.WaitFor(8, 26, "JOHN SMITH"));
  STEP(program.WaitFor(9, 26, "MARY JONES"));
  STEP(program.WaitForAttr(8, 26, 0x70));
  program.Type("\x1b[B");
  STEP(program.WaitForAttr(9, 26, 0x70));
  program.Type("\r");
  STEP(program.WaitFor(5, 34, "MARY JONES"));
  STEP(program.WaitFor(6, 34, "3400 "));
  program.Type("\x1b" "c" "anne lee\r");
  STEP(program.WaitFor(19, 12, "This is the total Monthly Score."));
  program.Type("\x1b" "c" "1,500\r");  // refused: it would be stored as 1
  STEP(program.WaitFor(17, 12, "Monthly Score: digits only, 0 to 922,337,203,685,477."));
  program.Type("\x1b" "c" "1500\r");
  STEP(program.WaitFor(19, 12, "This is TRUE or FALSE"));
  program.Esc();  // leave the form
  STEP(program.WaitFor(19, 12, "Leave this record:"));
  program.Esc();  // save
  STEP(program.WaitFor(9, 26, "ANNE LEE  "));
  STEP(program.WaitForAttr(8, 26, 0x70));
  program.Type("\x1b[3~");  // Del, on record 1
  STEP(program.WaitFor(20, 22, "Delete this player for good?"));
  program.Type("y");
  STEP(program.WaitFor(8, 26, "ANNE LEE  "));
  STEP(program.WaitFor(9, 26, std::string(30, ' ')));
  program.Esc();
  EXPECT_EQ(program.ExitStatus(), 0) << program.Dump();

  PlayerRec edited = Player("ANNE LEE", 1500);
  EXPECT_EQ(ReadFile(dir.File("QUINTARA.DAT")), EncodePlayer(edited));
  EXPECT_EQ(ReadFile(dir.File("QUINTARA.OLD")), EncodePlayer(Player("JOHN SMITH", 1200)) + EncodePlayer(edited));
}

TEST(CompanionEndToEnd, EditorWithoutDataFileSaysSoAndEnds) {
  TempDir dir;
  PtyProgram program("zv_edit", dir.path);
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.ExitStatus(), 1);
  EXPECT_TRUE(program.WaitFor(1, 1, "QUINTARA.DAT File Not Found - Program Terminated.")) << program.Dump();
}

}  // namespace
