// The process's surroundings: environment variables, the command line, and
// running a companion program in the door's place.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {

class System {
 public:
  virtual ~System() = default;
  // The variable's value, or an empty text when it is not set.
  virtual std::string GetEnv(const std::string& name) = 0;
  // The words after the program name, joined by single blanks.
  virtual std::string CommandLine() = 0;
  // Replaces the process by the executable `program` that stands in the same
  // directory as the running program (no PATH search, no shell, no
  // arguments, same working directory). Returns only when that fails, with
  // a message saying why.
  virtual std::string ExecSibling(const std::string& program) = 0;
};

// The words after the program's name, one blank between them: the command
// line as the program reads it.
std::string CommandLineOf(int argc, char** argv);

class RealSystem : public System {
 public:
  RealSystem(int argc, char** argv);
  std::string GetEnv(const std::string& name) override;
  std::string CommandLine() override { return command_line_; }
  // execv of <directory of /proc/self/exe>/<program> with argv {program};
  // a program name holding "/" is refused. Runs before_exec first (restore
  // the terminal) and flushes the C streams.
  std::string ExecSibling(const std::string& program) override;

  // Run just before the exec, e.g. to hand the terminal back in its normal
  // state; when the exec fails the caller decides what comes next.
  std::function<void()> before_exec;
  // The running program's path, for tests; "" reads /proc/self/exe.
  void SetProgramPath(std::string path) { program_path_ = std::move(path); }

 private:
  std::string command_line_;
  std::string program_path_;
};

class FakeSystem : public System {
 public:
  std::string GetEnv(const std::string& name) override {
    auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
  }
  std::string CommandLine() override { return command_line; }
  std::string ExecSibling(const std::string& program) override {
    execs.push_back(program);
    return "exec of " + program + " is not possible in tests";
  }

  std::map<std::string, std::string> env;
  std::string command_line;
  std::vector<std::string> execs;
};

}  // namespace platform
