// A program the end-to-end tests and the benchmarks run as a child process:
// started in a session of its own with the descriptors, environment,
// directory and umask it is given, waited for with a deadline, and killed
// with its whole session when the test is done with it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/game_dir.h"

extern char** environ;

namespace e2e {

struct ChildOptions {
  // The program's words; argv[0] is its path too unless `path` is given.
  std::vector<std::string> argv;
  std::string path;
  // The working directory; empty: the test's own.
  std::string dir;
  // Standard input, output and error: a descriptor of the test's, or else
  // a file made afresh (output and error given the same path share it), or
  // else /dev/null.
  int stdin_fd = -1, stdout_fd = -1, stderr_fd = -1;
  std::string stdout_path, stderr_path;
  // Descriptors the program inherits besides: {number in the program,
  // descriptor here}. Every other descriptor is closed.
  std::vector<std::pair<int, int>> pass_fds;
  // Standard input is a terminal, which becomes the controlling terminal
  // of the program's session.
  bool controlling_terminal = false;
  // The test's environment without `unset_env`, with `env` set over it.
  std::vector<std::string> unset_env;
  std::map<std::string, std::string> env;
  std::optional<mode_t> umask;
  // Once the program has ended, what is left of its session (a helper it
  // started and did not wait for) is killed.
  bool end_session_on_exit = false;
};

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
    Kill();
    if (pidfd_ >= 0) close(pidfd_);
  }

  // Starts the program; false when no process could be made. A program
  // that cannot run ends with 127 (126: no such directory).
  bool Start(const ChildOptions& options) {
    end_session_on_exit_ = options.end_session_on_exit;
    std::vector<std::string> argv = options.argv;
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    std::vector<std::string> environment = Environment(options);
    const char* program = options.path.empty() ? args[0] : options.path.c_str();
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      // The child: only calls that are safe between fork and exec.
      setsid();
      SetUpDescriptors(options);
      if (options.controlling_terminal) ioctl(0, TIOCSCTTY, 0);
      if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) _exit(126);
      if (options.umask) ::umask(*options.umask);
      execve(program, args.data(), envp.data());
      _exit(127);
    }
    // A descriptor that becomes readable when the program ends, so that a
    // wait ends with it; on a kernel without one the wait looks every 10 ms.
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    return true;
  }

  // The exit status once the program has ended within `seconds` (128 + the
  // signal when a signal ended it), otherwise nothing. `meanwhile`, when
  // given, runs between the looks and does the waiting (reading what the
  // program writes, so that it never stops on a full pipe); otherwise the
  // wait lasts until the program ends or the time is up.
  std::optional<int> WaitExit(double seconds, const std::function<void()>& meanwhile = nullptr) {
    if (status_ || pid_ <= 0) return status_;
    double until = Now() + seconds;
    for (;;) {
      if (Reaped()) return status_;
      double left = until - Now();
      if (left <= 0) return std::nullopt;
      if (meanwhile) {
        meanwhile();
      } else {
        int ms = static_cast<int>(std::min(left, 60.0) * 1000) + 1;
        if (pidfd_ >= 0) {
          pollfd p = {pidfd_, POLLIN, 0};
          poll(&p, 1, ms);
        } else {
          poll(nullptr, 0, std::min(ms, 10));
        }
      }
    }
  }

  bool Running() { return pid_ > 0 && !WaitExit(0); }
  pid_t pid() const { return pid_; }
  // The kernel's figures of the ended program (peak memory ru_maxrss,
  // processor time).
  const rusage& usage() const { return usage_; }

  // Sends the program (not its session) a signal, while it runs.
  void Signal(int signal_number) {
    if (Running()) kill(pid_, signal_number);
  }

  // Sends the program and everything of its session a signal, while it
  // runs.
  void SignalSession(int signal_number) {
    if (Running()) kill(-pid_, signal_number);
  }

  // Kills the program and everything of its session, if it still runs, and
  // waits for it.
  void Kill() {
    if (!Running()) return;
    kill(-pid_, SIGKILL);
    WaitExit(5);
  }

 private:
  static std::vector<std::string> Environment(const ChildOptions& options) {
    std::map<std::string, std::string> vars;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      std::string text = *entry;
      size_t equals = text.find('=');
      if (equals != std::string::npos) vars[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const std::string& name : options.unset_env) vars.erase(name);
    for (const auto& [name, value] : options.env) vars[name] = value;
    if (vars.count("LD_PRELOAD") != 0) {
      // A sanitizer build of the program must then not insist on its
      // runtime being first in the library list.
      std::string& asan = vars["ASAN_OPTIONS"];
      if (asan.find("verify_asan_link_order=0") == std::string::npos) {
        asan += (asan.empty() ? "" : ":") + std::string("verify_asan_link_order=0");
      }
    }
    std::vector<std::string> environment;
    for (const auto& [name, value] : vars) environment.push_back(name + "=" + value);
    return environment;
  }

  // In the child: standard input, output and error and the passed
  // descriptors at their numbers, every other one closed.
  static void SetUpDescriptors(const ChildOptions& o) {
    auto file = [](const std::string& path) { return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644); };
    int null_device = open("/dev/null", O_RDWR);
    int in = o.stdin_fd >= 0 ? o.stdin_fd : null_device;
    int out = o.stdout_fd >= 0 ? o.stdout_fd : !o.stdout_path.empty() ? file(o.stdout_path) : null_device;
    int err = o.stderr_fd >= 0                                           ? o.stderr_fd
              : !o.stderr_path.empty() && o.stderr_path == o.stdout_path ? out
              : !o.stderr_path.empty()                                   ? file(o.stderr_path)
                                                                         : null_device;
    // Every source moved out of the way of the targets first (the targets
    // are below 100).
    std::pair<int, int> moves[64];
    size_t count = 0;
    moves[count++] = {0, fcntl(in, F_DUPFD, 100)};
    moves[count++] = {1, fcntl(out, F_DUPFD, 100)};
    moves[count++] = {2, fcntl(err, F_DUPFD, 100)};
    for (auto [target, source] : o.pass_fds) {
      if (count < 64) moves[count++] = {target, fcntl(source, F_DUPFD, 100)};
    }
    for (size_t i = 0; i < count; ++i) dup2(moves[i].second, moves[i].first);
    int highest = 2;
    for (size_t i = 3; i < count; ++i) highest = std::max(highest, moves[i].first);
    for (int fd = 3; fd <= highest; ++fd) {
      bool kept = false;
      for (size_t i = 3; i < count; ++i) kept = kept || moves[i].first == fd;
      if (!kept) close(fd);
    }
    if (close_range(static_cast<unsigned>(highest) + 1, ~0U, 0) != 0) {
      for (int fd = highest + 1; fd < 1024; ++fd) close(fd);
    }
  }

  // True once the program has ended and its status is taken.
  bool Reaped() {
    if (end_session_on_exit_) {
      // Seen ended but not yet taken, its number cannot go to another
      // process: its session can still be killed safely.
      siginfo_t info{};
      if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != pid_) {
        return false;
      }
      kill(-pid_, SIGKILL);
    }
    int status = 0;
    if (wait4(pid_, &status, WNOHANG, &usage_) != pid_) return false;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }

  pid_t pid_ = -1;
  int pidfd_ = -1;
  bool end_session_on_exit_ = false;
  std::optional<int> status_;
  rusage usage_{};
};

// Runs a program to its end, for at most `seconds`: its exit status, or
// nothing when it had to be killed.
inline std::optional<int> RunToEnd(const ChildOptions& options, double seconds) {
  ChildProcess child;
  if (!child.Start(options)) return std::nullopt;
  std::optional<int> status = child.WaitExit(seconds);
  child.Kill();
  return status;
}

}  // namespace e2e
