// End-to-end harness: a fresh game directory, the real door program run as
// a BBS runs it, and a caller at the far end of its link whose screen is
// rebuilt from what the door sends.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "formats/test_drop_file.h"
#include "platform/ansi_interpreter.h"
#include "platform/test_pty.h"
#include "platform/text_screen.h"
#include "platform/utf8.h"
#include "tests/child_process.h"
#include "tests/game_dir.h"

namespace e2e {

// A caller writing to a door that has just ended must fail its write, not
// kill the test.
inline const bool kSigpipeIgnored = (signal(SIGPIPE, SIG_IGN), true);

// ---- Drop files, as the BBS packages write them ----

// The DOOR.SYS of a caller `name` with `minutes` left.
inline std::string DoorSys(const std::string& name, int minutes, const std::string& speed = "38400",
                           const std::string& graphics = "GR", const std::string& port = "COM1:") {
  return DoorSysText({.name = name, .minutes = minutes, .graphics = graphics, .port = port, .speed = speed});
}

inline std::string DorInfo(const std::string& first, const std::string& last, int minutes,
                           const std::string& speed = "38400") {
  return CrLfLines({"Lantern Cove BBS", "ORLA", "FENWICK", "COM1", speed + " BAUD,N,8,1", "0", first, last,
                    "Nowhere Town", "1", "30", std::to_string(minutes), "-1"});
}

inline std::string ChainTxt(const std::string& alias, const std::string& name, int minutes,
                            const std::string& speed = "38400") {
  std::vector<std::string> lines(21, "0");
  lines[0] = "7";
  lines[1] = alias;
  lines[2] = name;
  lines[3] = "";
  lines[4] = "30";
  lines[5] = "M";
  lines[6] = "0";
  lines[7] = "06/01/26";
  lines[8] = "80";
  lines[9] = "25";
  lines[10] = "30";
  lines[11] = "0";
  lines[12] = "0";
  lines[13] = "1";
  lines[14] = "1";
  lines[15] = std::to_string(minutes * 60);
  lines[16] = "C:\\BBS";
  lines[17] = "C:\\BBS\\GFILES";
  lines[18] = "Orla Fenwick";
  lines[19] = speed;
  lines[20] = "1";
  return CrLfLines(lines);
}

inline std::string Door32Sys(int comm_type, int handle, const std::string& name, int minutes,
                             int emulation = 1) {
  return CrLfLines({std::to_string(comm_type), std::to_string(handle), "38400", "Lantern Cove BBS", "7", name,
                    name, "30", std::to_string(minutes), std::to_string(emulation), "1"});
}

// ---- The door program ----


struct DoorOptions {
  // The program to run: one of the build's bin directory (the door, or one
  // of its companions) by its name, or any by its whole path.
  std::string program = "quintara";
  std::vector<std::string> args;
  // Set over the test's environment, from which the variables that name a
  // console or a serial line or ask for no colour are taken out.
  std::map<std::string, std::string> env;
  // Standard input and output of the door; -1 is /dev/null.
  int stdin_fd = -1;
  int stdout_fd = -1;
  // Standard error of the door; -1 is the game directory's door.stderr.
  int stderr_fd = -1;
  // Descriptors the door inherits: {number in the door, descriptor here}.
  std::vector<std::pair<int, int>> pass_fds;
  // A fake clock setting ("+0 x60", "@2026-06-30 23:59:58"), or empty.
  std::string faketime;
};

// The door (or a companion) run as a BBS runs it: in the game directory, in
// a session of its own (a door under a BBS has no terminal of ours), with
// the descriptors the BBS hands it.
class DoorProcess : public ChildProcess {
 public:
  void Start(const std::string& dir, const DoorOptions& options) {
    ChildOptions child;
    child.argv.push_back(options.program.rfind('/', 0) == 0 ? options.program : BinDir() + "/" + options.program);
    for (const std::string& arg : options.args) child.argv.push_back(arg);
    child.dir = dir;
    child.stdin_fd = options.stdin_fd;
    child.stdout_fd = options.stdout_fd;
    child.stderr_fd = options.stderr_fd;
    child.stderr_path = dir + "/door.stderr";
    child.pass_fds = options.pass_fds;
    child.unset_env = {"QUINTARA_CONSOLE", "QUINTARA_COMDEV", "NO_COLOR"};
    child.env = options.env;
    if (!options.faketime.empty()) {
      // The fake clock's library is preloaded into the door itself (not run
      // through the faketime program, which would stand between the test
      // and the door, so that a signal or a kill would miss the door).
      child.env["LD_PRELOAD"] = "/usr/$LIB/faketime/libfaketime.so.1";
      child.env["FAKETIME"] = options.faketime;
    }
    ChildProcess::Start(child);
  }
  void Start(const GameDir& dir, const DoorOptions& options) { Start(dir.path, options); }
};

// ---- The caller ----

class Caller {
 public:
  enum class Kind { kPlain, kTelnet, kUtf8, kTelnetUtf8 };

  // Reads and writes `fd`; with a `write_fd` (a pair of pipes) writes that
  // one instead.
  Caller(int fd, Kind kind = Kind::kPlain, int write_fd = -1)
      : fd_(fd), write_fd_(write_fd), kind_(kind), ansi_(screen) {
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    if (write_fd_ >= 0) fcntl(write_fd_, F_SETFL, fcntl(write_fd_, F_GETFL) | O_NONBLOCK);
  }
  ~Caller() { HangUp(); }
  Caller(const Caller&) = delete;
  Caller& operator=(const Caller&) = delete;

  void Send(const std::string& keys) {
    size_t at = 0;
    double until = Now() + 5;
    int out = write_fd_ >= 0 ? write_fd_ : fd_;
    while (at < keys.size() && fd_ >= 0 && Now() < until) {
      ssize_t n = write(out, keys.data() + at, keys.size() - at);
      if (n > 0) at += static_cast<size_t>(n);
      else Pump(10);
    }
  }
  // Keys one at a time, each given the door's attention before the next,
  // as a person types.
  void Type(const std::string& keys) {
    for (char key : keys) {
      Send(std::string(1, key));
      Pump(30);
    }
  }

  // Another end read whenever this one is (the sysop's console, whose
  // terminal must be drained or the door would wait on it).
  void SetCompanion(Caller* other) { companion_ = other; }

  // Reads what has arrived, waiting up to `ms` for the first bytes.
  void Pump(int ms) {
    if (companion_) companion_->Pump(0);
    if (fd_ < 0) return;
    pollfd p = {fd_, POLLIN, 0};
    int timeout = ms;
    while (poll(&p, 1, timeout) > 0) {
      char buffer[8192];
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) {
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) hung_up_ = true;
        break;
      }
      Take(std::string(buffer, static_cast<size_t>(n)));
      timeout = 0;
    }
  }

  // Pumps until `done` holds or `seconds` pass; true when it held.
  bool WaitUntil(const std::function<bool()>& done, double seconds) {
    double until = Now() + seconds;
    while (!done()) {
      if (Now() >= until || hung_up_) return done();
      Pump(20);
    }
    return true;
  }
  // Waits for a text on the caller's screen.
  bool WaitForScreen(const std::string& text, double seconds = 5) {
    return WaitUntil([&] { return ScreenText().find(text) != std::string::npos; }, seconds);
  }
  // Waits for bytes in what the door sent (after telnet and UTF-8 decoding)
  // from `from` on.
  bool WaitForBytes(const std::string& bytes, double seconds = 5, size_t from = 0) {
    return WaitUntil([&] { return received_.find(bytes, from) != std::string::npos; }, seconds);
  }
  // Waits until the door has sent nothing for `quiet_ms`.
  void Settle(int quiet_ms = 300, double seconds = 5) {
    double until = Now() + seconds;
    size_t seen = received_.size();
    double quiet_since = Now();
    while (Now() < until && !hung_up_) {
      Pump(20);
      if (received_.size() != seen) {
        seen = received_.size();
        quiet_since = Now();
      } else if ((Now() - quiet_since) * 1000 >= quiet_ms) {
        return;
      }
    }
  }

  // The caller's screen, rows joined by newlines, trailing blanks cut.
  std::string ScreenText() const {
    std::string all;
    for (int row = 1; row <= platform::TextScreen::kRows; ++row) all += Row(row) + "\n";
    return all;
  }
  std::string Row(int row) const {
    std::string text = screen.RowText(row);
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
  }

  // Everything the door sent, as CP437 bytes with the telnet layer taken
  // off; raw() is the bytes as they arrived.
  const std::string& received() const { return received_; }
  const std::string& raw() const { return raw_; }
  // The telnet commands the door sent.
  const std::string& telnet_commands() const { return commands_; }
  bool hung_up() const { return hung_up_; }

  void HangUp() {
    if (fd_ >= 0) close(fd_);
    if (write_fd_ >= 0) close(write_fd_);
    fd_ = write_fd_ = -1;
  }
  int fd() const { return fd_; }

  platform::TextScreen screen;

 private:
  void Take(const std::string& bytes) {
    raw_ += bytes;
    std::string data = bytes;
    if (kind_ == Kind::kTelnet || kind_ == Kind::kTelnetUtf8) data = StripTelnet(data);
    if (kind_ == Kind::kUtf8 || kind_ == Kind::kTelnetUtf8) data = platform::Utf8ToCp437(data, utf8_);
    received_ += data;
    ansi_.Feed(data);
  }
  std::string StripTelnet(const std::string& bytes) {
    std::string data;
    for (char c : bytes) {
      uint8_t b = static_cast<uint8_t>(c);
      if (telnet_state_ == 0) {
        if (b == 255) telnet_state_ = 1;
        else data.push_back(c);
      } else if (telnet_state_ == 1) {
        if (b == 255) {
          data.push_back(c);
          telnet_state_ = 0;
        } else {
          commands_ += "\xff";
          commands_.push_back(c);
          telnet_state_ = b >= 251 ? 2 : 0;
        }
      } else {
        commands_.push_back(c);
        telnet_state_ = 0;
      }
    }
    return data;
  }

  int fd_;
  int write_fd_ = -1;
  Kind kind_;
  platform::AnsiInterpreter ansi_;
  std::string raw_, received_, commands_;
  platform::Utf8Decoder utf8_;  // a character cut between two reads
  int telnet_state_ = 0;
  bool hung_up_ = false;
  Caller* companion_ = nullptr;
};

struct SocketPair {
  int door = -1, caller = -1;
  SocketPair() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
      door = fds[0];
      caller = fds[1];
    }
  }
  ~SocketPair() {
    CloseDoorEnd();
    if (caller >= 0) close(caller);
  }
  // After the door has started, the test keeps only the caller's end, so
  // that the door alone holds its end and a hang-up reaches it.
  void CloseDoorEnd() {
    if (door >= 0) close(door);
    door = -1;
  }
  int TakeCaller() {
    int fd = caller;
    caller = -1;
    return fd;
  }
};

}  // namespace e2e

namespace e2e {

// Texts of the screens the tests step through (the screen library's).
inline const std::string kMainMenuText = "Your choice";
inline const std::string kQuitQuestionText = "Return to the BBS now?";
inline const std::string kHandLostText = "This hand was not won.";
inline const std::string kStandingsFirstText = "Look at the standings";

// Start-up as far as the main menu, seen from the caller's end: the
// RIPscrip query first when `query_first` (a local session asks none),
// then a blank
// every quarter second for the opening screen's key and the intro file's
// pause, until the menu stands (the menu ignores a blank); each within
// `seconds`.
inline ::testing::AssertionResult ToMainMenu(Caller& caller, bool query_first = true, double seconds = 20) {
  if (query_first && !caller.WaitForBytes("\x1b[!", seconds)) {
    return ::testing::AssertionFailure() << "no RIPscrip query:\n" << caller.ScreenText();
  }
  double until = Now() + seconds;
  while (caller.ScreenText().find(kMainMenuText) == std::string::npos) {
    if (Now() >= until) return ::testing::AssertionFailure() << "no main menu:\n" << caller.ScreenText();
    if (caller.hung_up()) return ::testing::AssertionFailure() << "the line dropped:\n" << caller.ScreenText();
    caller.Send(" ");
    caller.Pump(250);
  }
  caller.Settle(100);
  return ::testing::AssertionSuccess();
}

// Sends `key` and waits for `text` on the caller's screen.
inline ::testing::AssertionResult Answer(Caller& caller, const std::string& key, const std::string& text,
                                         double seconds = 5) {
  caller.Send(key);
  if (caller.WaitForScreen(text, seconds)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "after " << key << " no \"" << text << "\" on\n" << caller.ScreenText();
}

// A program on a pseudo-terminal of 25 rows and 80 columns that is its
// controlling terminal, as the sysop runs the companion programs;
// `terminal` is the sysop's end, its screen rebuilt from what the program
// draws (in UTF-8, as the sysop's terminal shows it).
class OnTerminal {
 public:
  OnTerminal(const std::vector<std::string>& argv, const std::string& dir) {
    TestPty pty(true);
    if (!pty.made) return;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(pty.slave, TIOCSWINSZ, &size);
    ChildOptions child;
    child.argv = argv;
    child.dir = dir;
    child.stdin_fd = child.stdout_fd = child.stderr_fd = pty.slave;
    child.controlling_terminal = true;
    child.unset_env = {"QUINTARA_CONSOLE"};
    child.env = {{"TERM", "xterm"}};
    if (program.Start(child)) terminal = std::make_unique<Caller>(pty.TakeMaster(), Caller::Kind::kUtf8);
  }

  // The exit status once the program has ended within `seconds`, with all
  // it drew read.
  std::optional<int> Ended(double seconds) {
    std::optional<int> status = program.WaitExit(seconds, [this] { terminal->Pump(20); });
    if (status) terminal->Pump(100);
    return status;
  }

  std::unique_ptr<Caller> terminal;
  ChildProcess program;
};

// How the BBS hands the caller to the door.
enum class Mode {
  kUart,         // a serial line (a pseudo-terminal QUINTARA_COMDEV names)
  kFossil,       // FOSSIL: standard input and output a socket
  kFossilPty,    // FOSSIL: standard input and output a pseudo-terminal
  kFossilPipes,  // FOSSIL: standard input and output a pair of pipes
  kTelnet,       // the telnet socket of a DOOR32.SYS (comm type 2)
  kSocketWord,   // the telnet socket named by SOCKET=n on the command line
  kLocalPty,     // LOCAL, the sysop on a terminal on standard input and output
  kLocalOnStdio, // FOSSIL with a drop file of a local session: the console on
                 // standard input and output (a socket)
  kSocketOnAll,  // the caller's socket on standard input, output and error
                 // (inetd, systemd Accept=yes), the link named by the
                 // test's words or drop file; telnet unless FOSSIL
};

// A local session: no RIPscrip query, the caller's end shows the console.
inline bool IsLocal(Mode mode) { return mode == Mode::kLocalPty || mode == Mode::kLocalOnStdio; }

// One remote visit: a game directory, a drop file, the door and its caller.
class Visit {
 public:
  explicit Visit(Mode mode = Mode::kFossil, bool utf8 = false) : mode_(mode), utf8_(utf8) {}

  // The drop file the BBS wrote (configuration line 6 names it).
  void UseDropFile(const std::string& name, const std::string& content) {
    dir.SetConfigLine(6, name);
    dir.Write(name, content);
  }

  // A visit of `name` with 30 minutes at `when` (faketime's "@YYYY-MM-DD
  // hh:mm:ss"), as far as the main menu.
  void Begin(const std::string& when, const std::string& name) {
    UseDropFile("DOOR.SYS", DoorSys(name, 30));
    options.faketime = "@" + when;
    Start();
    ThroughStartUp();
  }

  // Starts the door with the caller on the link of the mode. `words` are
  // extra command-line words; FOSSIL and UTF8 are added by the mode.
  void Start(std::vector<std::string> words = {}) {
    DoorOptions& o = options;
    for (std::string& word : words) o.args.push_back(word);
    if (utf8_) o.args.push_back("UTF8");
    Caller::Kind kind = utf8_ ? Caller::Kind::kUtf8 : Caller::Kind::kPlain;
    int caller_fd = -1, caller_write_fd = -1;
    int pipe_in[2] = {-1, -1}, pipe_out[2] = {-1, -1};
    switch (mode_) {
      case Mode::kUart:
        o.env["QUINTARA_COMDEV"] = pty_.path;
        caller_fd = pty_.TakeMaster();
        break;
      case Mode::kFossil:
      case Mode::kLocalOnStdio:
        o.args.push_back("FOSSIL");
        o.stdin_fd = o.stdout_fd = sockets_.door;
        door_end_ = dup(sockets_.door);
        caller_fd = sockets_.TakeCaller();
        break;
      case Mode::kFossilPty:
      case Mode::kLocalPty:
        o.args.push_back(mode_ == Mode::kLocalPty ? "LOCAL" : "FOSSIL");
        o.stdin_fd = o.stdout_fd = pty_.slave;
        caller_fd = pty_.TakeMaster();
        break;
      case Mode::kFossilPipes:
        o.args.push_back("FOSSIL");
        if (pipe(pipe_in) != 0 || pipe(pipe_out) != 0) ADD_FAILURE() << "no pipes";
        o.stdin_fd = pipe_in[0];
        o.stdout_fd = pipe_out[1];
        door_end_ = dup(pipe_in[0]);
        caller_fd = pipe_out[0];
        caller_write_fd = pipe_in[1];
        break;
      case Mode::kSocketOnAll:
        o.stdin_fd = o.stdout_fd = o.stderr_fd = sockets_.door;
        door_end_ = dup(sockets_.door);
        caller_fd = sockets_.TakeCaller();
        if (std::find(o.args.begin(), o.args.end(), "FOSSIL") == o.args.end()) {
          kind = utf8_ ? Caller::Kind::kTelnetUtf8 : Caller::Kind::kTelnet;
        }
        break;
      case Mode::kTelnet:
      case Mode::kSocketWord:
        if (mode_ == Mode::kSocketWord) o.args.push_back("SOCKET=" + std::to_string(kTelnetFd));
        o.pass_fds.push_back({kTelnetFd, sockets_.door});
        door_end_ = dup(sockets_.door);
        caller_fd = sockets_.TakeCaller();
        kind = utf8_ ? Caller::Kind::kTelnetUtf8 : Caller::Kind::kTelnet;
        break;
    }
    // The console of a local session is drawn in UTF-8.
    if (IsLocal(mode_)) kind = Caller::Kind::kUtf8;
    door.Start(dir, o);
    sockets_.CloseDoorEnd();
    for (int fd : {pipe_in[0], pipe_out[1]}) {
      if (fd >= 0) close(fd);
    }
    caller = std::make_unique<Caller>(caller_fd, kind, caller_write_fd);
  }

  // Start-up as far as the main menu (see ToMainMenu).
  void ThroughStartUp() { ASSERT_TRUE(ToMainMenu(*caller, !IsLocal(mode_))); }
  // Sends `key` and waits for `text` on the caller's screen.
  ::testing::AssertionResult Answer(const std::string& key, const std::string& text, double seconds = 5) {
    return e2e::Answer(*caller, key, text, seconds);
  }

  // The door's exit status once it has ended within `seconds`.
  std::optional<int> Ended(double seconds = 5) { return door.WaitExit(seconds); }

  // A copy the test keeps of the descriptor the door reads its caller from
  // (a socket or a pipe; -1 on a pseudo-terminal, see line()): its file
  // status flags are the door's.
  int door_end() const { return door_end_; }
  // The pseudo-terminal of the serial line, or of standard input and output.
  const TestPty& line() const { return pty_; }
  Mode mode() const { return mode_; }

  ~Visit() {
    if (door_end_ >= 0) close(door_end_);
  }

  static constexpr int kTelnetFd = 5;
  GameDir dir;
  DoorOptions options;
  DoorProcess door;
  std::unique_ptr<Caller> caller;

 private:
  Mode mode_;
  bool utf8_;
  int door_end_ = -1;
  // The door opens its path; the test keeps the terminal's other side open
  // too: while no one has it open, reading the master fails as if the line
  // had dropped.
  TestPty pty_{true};
  SocketPair sockets_;
};

// Plays one hand with the same keys every time: every column in turn, then
// a deal, `deals` times (13 deal the whole stock); then ends the hand and
// quits for today, which saves the record and updates the day's champion,
// up to the question whether to look at the standings.
inline void PlayAHand(Visit& visit, int deals = 13) {
  ASSERT_TRUE(visit.Answer("1", "Hands Played"));
  visit.caller->Settle(200);
  // A milestone's notice pauses the hand and drops keys typed meanwhile,
  // so each key waits for the screen to settle.
  for (int deal = 0; deal < deals; ++deal) {
    for (char key : std::string("5252525252525252\r")) {
      visit.caller->Send(std::string(1, key));
      visit.caller->Settle(40);
    }
  }
  ASSERT_TRUE(visit.Answer("D", kHandLostText, 10));
  ASSERT_TRUE(visit.Answer("Q", kStandingsFirstText));
}

// The same hand, and the visit ends without the standings.
inline void PlayAHandAndQuit(Visit& visit, int deals = 13) {
  PlayAHand(visit, deals);
  if (::testing::Test::HasFatalFailure()) return;
  visit.caller->Send("N");
  ASSERT_EQ(visit.Ended(10), 0) << visit.caller->ScreenText();
}

// Quits from the main menu, before playing.
inline void QuitAtTheMenu(Visit& visit) {
  ASSERT_TRUE(visit.Answer("7", kQuitQuestionText));
  visit.caller->Send("Y");
  ASSERT_EQ(visit.Ended(10), 0) << visit.caller->ScreenText();
}

// The log's "OUT: " lines' reason texts (after "OUT: HH:MM ").
inline std::vector<std::string> OutReasons(const GameDir& dir) {
  std::vector<std::string> reasons;
  for (const std::string& line : dir.LogLines()) {
    if (line.rfind("OUT: ", 0) == 0 && line.size() > 11) reasons.push_back(line.substr(11));
  }
  return reasons;
}

}  // namespace e2e
