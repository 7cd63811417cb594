// Helpers of the benchmarks that run the real door program in a fresh game
// directory (tests/game_dir.h): the door started as a BBS starts it (FOSSIL
// mode over a pair of pipes, or a local session on a pseudo-terminal that
// stands for the sysop's console), the caller's end of its link, and what
// the kernel says about the door process (processor time, peak memory).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "tests/child_process.h"
#include "tests/game_dir.h"

namespace bench {

using e2e::BinDir;
using e2e::ChildOptions;
using e2e::ChildProcess;
using e2e::GameDir;
using e2e::Now;
using e2e::ReadFile;

// The door program in a game directory, seen from the caller's end of its
// link (or, in local mode, from the sysop's terminal).
class Door {
 public:
  enum class Mode {
    kFossil,  // the caller on standard input and output, two pipes
    kLocal,   // "LOCAL": no caller; the sysop's console is a pseudo-terminal
  };

  Door() = default;
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;
  ~Door() {
    Kill();
    if (to_door_ >= 0) ::close(to_door_);
    if (from_door_ >= 0 && from_door_ != to_door_) ::close(from_door_);
  }

  // Starts bin/quintara in `dir`. `prefix` comes before the program (for
  // example faketime and its arguments).
  void Start(const GameDir& dir, Mode mode, const std::vector<std::string>& prefix = {}) {
    std::vector<std::string> argv = prefix;
    argv.push_back(BinDir() + "/quintara");
    argv.push_back(mode == Mode::kFossil ? "FOSSIL" : "LOCAL");

    int door_in = -1, door_out = -1;
    if (mode == Mode::kFossil) {
      int to[2], from[2];
      if (::pipe2(to, O_CLOEXEC) != 0 || ::pipe2(from, O_CLOEXEC) != 0) Fail("pipe");
      door_in = to[0];
      door_out = from[1];
      to_door_ = to[1];
      from_door_ = from[0];
    } else {
      int master = -1, slave = -1;
      if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) Fail("openpty");
      ::fcntl(master, F_SETFD, FD_CLOEXEC);
      ::fcntl(slave, F_SETFD, FD_CLOEXEC);
      door_in = door_out = slave;
      to_door_ = from_door_ = master;
    }
    ChildOptions child;
    child.argv = argv;
    child.dir = dir.path;
    child.stdin_fd = door_in;
    child.stdout_fd = door_out;
    child.stderr_path = dir.File("door.stderr");
    child.unset_env = {"QUINTARA_CONSOLE", "QUINTARA_COMDEV", "NO_COLOR"};
    child.env = {{"TERM", "xterm"}};
    started_ = Now();
    if (!process_.Start(child)) Fail("fork");
    ::close(door_in);
    if (door_out != door_in) ::close(door_out);
    ::fcntl(from_door_, F_SETFL, ::fcntl(from_door_, F_GETFL) | O_NONBLOCK);
  }

  pid_t pid() const { return process_.pid(); }

  // The door program's own process: the started one, or, under a wrapper
  // that runs it as a child (faketime), that child. The process figures
  // below are read from it.
  pid_t ProgramPid() {
    if (program_pid_ > 0) return program_pid_;
    pid_t p = pid();
    for (int depth = 0; depth < 4 && p > 0; ++depth) {
      std::error_code error;
      std::string exe = std::filesystem::read_symlink("/proc/" + std::to_string(p) + "/exe", error).string();
      if (!error && exe.size() >= 9 && exe.compare(exe.size() - 9, 9, "/quintara") == 0) {
        program_pid_ = p;
        return p;
      }
      std::string id = std::to_string(p);
      std::istringstream children(ReadFile("/proc/" + id + "/task/" + id + "/children"));
      p = -1;
      children >> p;
    }
    return pid();
  }
  double started() const { return started_; }

  // Sends bytes to the door (the caller's keys).
  void Send(const std::string& keys) {
    size_t at = 0;
    while (at < keys.size()) {
      ssize_t n = ::write(to_door_, keys.data() + at, keys.size() - at);
      if (n > 0) {
        at += static_cast<size_t>(n);
      } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
        return;
      }
    }
  }

  // Reads what the door has sent, waiting up to `ms` for the first bytes;
  // the time the first of them arrived is in *first_at when given. Returns
  // the number of bytes read.
  size_t Pump(int ms, double* first_at = nullptr) {
    size_t got = 0;
    pollfd p = {from_door_, POLLIN, 0};
    int timeout = ms;
    while (!ended_ && ::poll(&p, 1, timeout) > 0) {
      char buffer[65536];
      ssize_t n = ::read(from_door_, buffer, sizeof buffer);
      if (n <= 0) {
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) ended_ = true;
        break;
      }
      if (got == 0 && first_at != nullptr) *first_at = Now();
      received.append(buffer, static_cast<size_t>(n));
      got += static_cast<size_t>(n);
      timeout = 0;
    }
    return got;
  }

  // Pumps until `text` has arrived at or after `from`, or `seconds` pass.
  bool WaitFor(const std::string& text, double seconds, size_t from = 0) {
    double until = Now() + seconds;
    while (received.find(text, from) == std::string::npos) {
      if (Now() >= until || ended_) return received.find(text, from) != std::string::npos;
      Pump(10);
    }
    return true;
  }

  // Pumps until the door has sent nothing for `quiet_ms`.
  void Settle(int quiet_ms, double seconds = 10) {
    double until = Now() + seconds;
    double quiet_since = Now();
    while (Now() < until && !ended_) {
      if (Pump(5) > 0) quiet_since = Now();
      else if ((Now() - quiet_since) * 1000 >= quiet_ms) return;
    }
  }

  // From the opening screen to the main menu: a blank every quarter second
  // answers the press-any-key prompts and cuts the intro's pause short; the
  // menu itself ignores a blank.
  bool ThroughToMainMenu(double seconds = 60) {
    double until = Now() + seconds;
    size_t from = received.size();
    while (received.find("Your choice", from) == std::string::npos) {
      if (Now() >= until || ended_) return false;
      Send(" ");
      Pump(250);
    }
    Settle(300);
    return true;
  }

  bool ended() const { return ended_; }

  // Processor time the door has used so far (user and system): the
  // scheduler's nanoseconds from /proc/<pid>/schedstat, or the clock ticks
  // of /proc/<pid>/stat where that is missing.
  double CpuSeconds() {
    std::string proc = "/proc/" + std::to_string(ProgramPid());
    std::istringstream schedstat(ReadFile(proc + "/schedstat"));
    double on_cpu_ns = -1;
    if (schedstat >> on_cpu_ns) return on_cpu_ns / 1e9;
    std::string stat = ReadFile(proc + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    // Fields 3 on of the line; utime and stime are the 14th and 15th.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) utime = std::atof(field.c_str());
      if (i == 15) stime = std::atof(field.c_str());
    }
    return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }

  // A "Name:   value" line of /proc/<pid>/status (kilobytes for the memory
  // lines), or -1.
  long StatusValue(const std::string& name) {
    std::istringstream status(ReadFile("/proc/" + std::to_string(ProgramPid()) + "/status"));
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind(name + ":", 0) == 0) return std::atol(line.c_str() + name.size() + 1);
    }
    return -1;
  }

  // Waits up to `seconds` for the door to end, reading what it sends
  // meanwhile; its exit status (128 + the signal when killed) or -1. The
  // kernel's figures of the process (peak memory ru_maxrss, processor time)
  // are then in usage(); under a wrapper they are those of the largest of it
  // and its children, the door.
  int WaitExit(double seconds) {
    return process_.WaitExit(seconds, [this] { Pump(10); }).value_or(-1);
  }
  const rusage& usage() const { return process_.usage(); }

  // Ends the door: the caller hangs up first, then the door is killed if
  // it is still there after a moment.
  void Kill() {
    if (!process_.Running()) return;
    if (to_door_ >= 0 && to_door_ != from_door_) {
      ::close(to_door_);
      to_door_ = -1;
    }
    if (WaitExit(2) < 0) process_.Kill();
  }

  std::string received;

 private:
  [[noreturn]] static void Fail(const char* what) {
    std::perror(what);
    std::exit(1);
  }

  ChildProcess process_;
  pid_t program_pid_ = -1;
  int to_door_ = -1;
  int from_door_ = -1;
  double started_ = 0;
  bool ended_ = false;
};

}  // namespace bench
