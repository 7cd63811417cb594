#include "platform/real_env.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ansi_interpreter.h"
#include "platform/test_pty.h"

namespace platform {
namespace {

class RealEnvTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty_.made); }
  void TearDown() override { unsetenv("QUINTARA_CONSOLE"); }
  std::string Received() { return ReadAvailable(master_, 0); }
  // The slave stays open so its settings outlive the program's own opens.
  TestPty pty_{true};
  const int master_ = pty_.master, slave_ = pty_.slave;
  const std::string slave_name_ = pty_.path;
};

char* kArgv[] = {const_cast<char*>("quintara"), const_cast<char*>("LOCAL"), nullptr};

TEST_F(RealEnvTest, ConsoleDeviceBecomesTheSysopsTerminal) {
  setenv("QUINTARA_CONSOLE", slave_name_.c_str(), 1);
  Env* before = &platform::env();
  {
    RealEnv real(2, kArgv);
    ASSERT_TRUE(real.HasTerminal()) << real.ConsoleError();
    Env& e = platform::env();
    EXPECT_EQ(&e, &real.env());
    EXPECT_EQ(e.system->CommandLine(), "LOCAL");
    ASSERT_NE(e.renderer, nullptr);
    EXPECT_FALSE(e.link->CarrierLost());
    struct termios raw {};
    ASSERT_EQ(tcgetattr(slave_, &raw), 0);
    EXPECT_FALSE(raw.c_lflag & ICANON);

    // Keys typed on the terminal arrive decoded.
    ASSERT_EQ(write(master_, "\x1bOP", 3), 3);
    e.waiter->Wait(5);
    EXPECT_EQ(e.keyboard->Poll(), (PcKey{0, scan::kF1}));

    // What the screen shows is drawn on the terminal at the next wait.
    Received();
    e.screen->SetCursor(3, 4);
    e.screen->Print("Welcome \xC4\xC4");
    e.waiter->Wait(0);
    TextScreen shown;
    AnsiInterpreter(shown).Feed(Utf8ToCp437(Received()));
    EXPECT_EQ(shown.RowText(3, 4, 10), "Welcome \xC4\xC4");
  }
  EXPECT_EQ(&platform::env(), before);
  struct termios restored {};
  ASSERT_EQ(tcgetattr(slave_, &restored), 0);
  EXPECT_TRUE(restored.c_lflag & ICANON);
  EXPECT_NE(Received().find("\x1b[?1049l"), std::string::npos);
}

TEST_F(RealEnvTest, NoTerminalKeepsTheConsoleInMemory) {
  struct Case {
    const char* console;
    std::string error;
  } cases[] = {
      {"/nonexistent/tty", "/nonexistent/tty: No such file or directory"},
      {"/dev/null", "/dev/null: not a terminal"},
  };
  for (const Case& c : cases) {
    setenv("QUINTARA_CONSOLE", c.console, 1);
    RealEnv real(1, kArgv);
    EXPECT_FALSE(real.HasTerminal());
    EXPECT_EQ(real.ConsoleError(), c.error);
    EXPECT_EQ(real.env().renderer, nullptr);
    EXPECT_EQ(real.env().keyboard->Poll(), std::nullopt);
    real.env().screen->Print("kept");
    EXPECT_EQ(real.screen().RowText(1, 1, 4), "kept");
  }
  // Standard input and output that belong to the caller are never the console.
  unsetenv("QUINTARA_CONSOLE");
  RealEnv fossil(1, kArgv, {.stdio_is_caller = true});
  EXPECT_FALSE(fossil.HasTerminal());
}


// Runs `body` in a child process (it may move the process's own standard
// descriptors) and gives its exit status.
int InChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// A standard error that is the caller's (the same file as standard input
// or output handed over as the caller's) is pointed at /dev/null; one of
// its own, or the sysop's, keeps the program's words.
TEST(RealEnvStandardError, SilencedWhenItCarriesTheCaller) {
  enum class Err { kStdout, kStdin, kOwnPipe };
  struct Case {
    const char* name;
    bool stdio_is_caller;
    Err err;
    bool silenced;
    // Standard output a pipe rather than a socket (a socket on standard
    // input or output is the caller's whatever the words say: the table
    // below).
    bool out_pipe = false;
  } cases[] = {
      {"the caller on all three", true, Err::kStdout, true},
      {"standard error beside standard input", true, Err::kStdin, true},
      {"standard error of its own", true, Err::kOwnPipe, false},
      {"no caller on standard output", false, Err::kStdout, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int in[2], out[2], err[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, in), 0);
    ASSERT_EQ(c.out_pipe ? pipe(out) : socketpair(AF_UNIX, SOCK_STREAM, 0, out), 0);
    ASSERT_EQ(pipe(err), 0);
    int status = InChild([&] {
      unsetenv("QUINTARA_CONSOLE");
      dup2(in[1], 0);
      dup2(out[1], 1);
      dup2(c.err == Err::kStdout ? out[1] : c.err == Err::kStdin ? in[1] : err[1], 2);
      {
        RealEnv real(2, kArgv, {.stdio_is_caller = c.stdio_is_caller});
        if (real.HasTerminal()) return 3;
        if (write(2, "diag", 4) != 4) return 4;
      }
      return 0;
    });
    close(in[1]);
    close(out[1]);
    close(err[1]);
    EXPECT_EQ(status, 0);
    std::string where = c.err == Err::kStdout ? ReadAvailable(out[0], 200) : c.err == Err::kStdin ? ReadAvailable(in[0], 200) : ReadAvailable(err[0], 200);
    EXPECT_EQ(where, c.silenced ? "" : "diag");
    close(in[0]);
    close(out[0]);
    close(err[0]);
  }
}

// Every way a host hands its caller over, with the words that name the
// link, on real descriptors: standard error and the console are the
// sysop's only where they do not reach the caller, known by what they reach
// and not by the word, at the start and once the link the door opens later
// (a drop file's socket, a serial line) is known.
class CallerHandover {
 public:
  // The far ends: what reaches the caller, and standard error's own reader
  // when it has one.
  int caller_end = -1;
  int err_reader = -1;
  // The program's descriptors.
  int in = -1, out = -1, err = -1;
  // The link the program opens later, or -1.
  int link = -1;
  std::string pty_path;

  ~CallerHandover() {
    for (int fd : {caller_end, err_reader, in, out, err, link}) {
      if (fd >= 0) close(fd);
    }
  }
};

enum class Host {
  kStdioPipes,          // a BBS's stdio relay: pipes, standard error its own
  kStdioPipesMerged,    // the same with standard error on the output pipe
  kSocketOnAll,         // inetd, systemd Accept=yes: one socket on 0, 1, 2
  kSocketErrToJournal,  // the socket on 0 and 1, standard error the journal's
  kPtyOnAll,            // the caller's pseudo-terminal on 0, 1, 2
  kSysopPty,            // the sysop's terminal on 0, 1, 2; the caller elsewhere
};
enum class Word {
  kFossil,          // FOSSIL: standard input and output
  kSocket0,         // SOCKET=0
  kSocketDup,       // SOCKET=3, a duplicate of what is on 0
  kDoor32,          // DOOR32.SYS: its handle (0) opened as the link later
  kDoor32Elsewhere, // DOOR32.SYS: a socket of its own, opened later
  kSerialSame,      // a serial line (QUINTARA_COMDEV) naming the same pty
  kSerialElsewhere, // a serial line of its own, opened later
  kLocal,           // LOCAL: no caller at all
};

struct HandoverCase {
  const char* name;
  Host host;
  Word word;
  bool silenced_at_start;
  bool console_at_start;
  bool silenced_with_link;
  bool console_with_link;
};

// Builds the descriptors of a case; false when the machine cannot.
bool Build(Host host, Word word, CallerHandover& h, RealEnvOptions& options) {
  int a[2], b[2], c[2];
  switch (host) {
    case Host::kStdioPipes:
    case Host::kStdioPipesMerged:
      if (pipe(a) != 0 || pipe(b) != 0) return false;
      h.in = a[0];
      close(a[1]);
      h.out = b[1];
      h.caller_end = b[0];
      if (host == Host::kStdioPipesMerged) {
        h.err = dup(h.out);
      } else {
        if (pipe(c) != 0) return false;
        h.err = c[1];
        h.err_reader = c[0];
      }
      break;
    case Host::kSocketOnAll:
    case Host::kSocketErrToJournal:
      if (socketpair(AF_UNIX, SOCK_STREAM, 0, a) != 0) return false;
      h.in = a[0];
      h.out = dup(a[0]);
      h.caller_end = a[1];
      if (host == Host::kSocketOnAll) {
        h.err = dup(a[0]);
      } else {
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, c) != 0) return false;
        h.err = c[0];
        h.err_reader = c[1];
      }
      break;
    case Host::kPtyOnAll:
    case Host::kSysopPty: {
      int master = posix_openpt(O_RDWR | O_NOCTTY);
      if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
      h.pty_path = ptsname(master);
      h.in = open(h.pty_path.c_str(), O_RDWR | O_NOCTTY);
      if (h.in < 0) return false;
      h.out = dup(h.in);
      h.err = dup(h.in);
      if (host == Host::kPtyOnAll) {
        h.caller_end = master;
      } else {
        h.err_reader = master;  // the sysop reads the terminal
      }
      break;
    }
  }
  int elsewhere[2] = {-1, -1};
  switch (word) {
    case Word::kFossil:
      options.stdio_is_caller = true;
      break;
    case Word::kSocket0:
      options.caller_fd = h.in;
      break;
    case Word::kSocketDup:
      h.link = dup(h.in);
      options.caller_fd = h.link;
      break;
    case Word::kDoor32:
      h.link = dup(h.in);
      options.caller_link_later = true;
      break;
    case Word::kSerialSame:
      h.link = open(h.pty_path.c_str(), O_RDWR | O_NOCTTY);
      options.caller_link_later = true;
      break;
    case Word::kDoor32Elsewhere:
    case Word::kSerialElsewhere: {
      // A socket, or a pseudo-terminal standing in for the serial line.
      TestPty line{true};
      if (word == Word::kSerialElsewhere) {
        if (!line.made) return false;
        h.link = dup(line.slave);
      } else {
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, elsewhere) != 0) return false;
        h.link = elsewhere[0];
        close(elsewhere[1]);
      }
      options.caller_link_later = true;
      // Standard input and output are then no caller's unless they are a
      // socket; what they carry is the sysop's to read.
      if (host == Host::kStdioPipesMerged) std::swap(h.caller_end, h.err_reader);
      break;
    }
    case Word::kLocal:
      break;
  }
  options.stdin_fd = h.in;
  options.stdout_fd = h.out;
  options.stderr_fd = h.err;
  return true;
}

const HandoverCase kHandovers[] = {
    // name, host, word: silenced and console at the start, then with the link.
    {"stdio pipes, FOSSIL", Host::kStdioPipes, Word::kFossil, false, false, false, false},
    {"stdio pipes, standard error on the output pipe, FOSSIL", Host::kStdioPipesMerged, Word::kFossil, true, false,
     true, false},
    {"stdio pipes, standard error on the output pipe, a serial line", Host::kStdioPipesMerged,
     Word::kSerialElsewhere, false, false, false, false},
    {"socket on 0, 1, 2, FOSSIL", Host::kSocketOnAll, Word::kFossil, true, false, true, false},
    {"socket on 0, 1, 2, SOCKET=0", Host::kSocketOnAll, Word::kSocket0, true, false, true, false},
    {"socket on 0, 1, 2, SOCKET=3 of the same socket", Host::kSocketOnAll, Word::kSocketDup, true, false, true,
     false},
    {"socket on 0, 1, 2, DOOR32.SYS", Host::kSocketOnAll, Word::kDoor32, true, false, true, false},
    {"socket on 0, 1, 2, DOOR32.SYS of another socket", Host::kSocketOnAll, Word::kDoor32Elsewhere, true, false,
     true, false},
    {"socket on 0, 1, standard error to the journal, SOCKET=0", Host::kSocketErrToJournal, Word::kSocket0, false,
     false, false, false},
    {"socket on 0, 1, standard error to the journal, DOOR32.SYS", Host::kSocketErrToJournal, Word::kDoor32, false,
     false, false, false},
    {"pty on 0, 1, 2, FOSSIL", Host::kPtyOnAll, Word::kFossil, true, false, true, false},
    {"pty on 0, 1, 2, SOCKET=0", Host::kPtyOnAll, Word::kSocket0, true, false, true, false},
    {"pty on 0, 1, 2, DOOR32.SYS", Host::kPtyOnAll, Word::kDoor32, false, true, true, false},
    {"pty on 0, 1, 2, a serial line naming the same pty", Host::kPtyOnAll, Word::kSerialSame, false, true, true,
     false},
    {"the sysop's pty, LOCAL", Host::kSysopPty, Word::kLocal, false, true, false, true},
    {"the sysop's pty, the caller on a serial line", Host::kSysopPty, Word::kSerialElsewhere, false, true, false,
     true},
    {"the sysop's pty, the caller's socket of DOOR32.SYS", Host::kSysopPty, Word::kDoor32Elsewhere, false, true,
     false, true},
};

TEST(RealEnvCallerHandover, NothingOfTheSysopsReachesTheCaller) {
  unsetenv("QUINTARA_CONSOLE");
  for (const HandoverCase& c : kHandovers) {
    SCOPED_TRACE(c.name);
    CallerHandover h;
    RealEnvOptions options;
    options.alternate_screen = false;
    ASSERT_TRUE(Build(c.host, c.word, h, options));
    std::vector<std::string> reported;
    {
      RealEnv real(2, kArgv, options);
      EXPECT_EQ(real.StandardErrorIsCallers(), c.silenced_at_start);
      EXPECT_EQ(real.HasTerminal(), c.console_at_start);
      real.Tell("said at the start");
      if (h.link >= 0) real.CallerOn(h.link);
      EXPECT_EQ(real.StandardErrorIsCallers(), c.silenced_with_link);
      EXPECT_EQ(real.HasTerminal(), c.console_with_link);
      EXPECT_EQ(real.env().renderer != nullptr, c.console_with_link);
      // Whatever else writes to standard error (a library, the runtime).
      ASSERT_EQ(write(h.err, "raw diagnostic\n", 15), 15);
      real.Tell("said at the end");
      // The console draws what it shows at the next wait.
      real.env().screen->Print("console picture");
      real.env().waiter->Wait(0);
      real.SetReport([&reported](const std::string& line) { reported.push_back(line); });
    }
    std::string atCaller = h.caller_end >= 0 ? ReadAvailable(h.caller_end, 100, 50) : "";
    std::string atSysop = h.err_reader >= 0 ? ReadAvailable(h.err_reader, 100, 50) : "";
    // Nothing at all of the sysop's reaches the caller: no message, no
    // diagnostic, no console, not the terminal's resets at the end.
    EXPECT_EQ(atCaller, "");
    if (c.silenced_with_link) {
      EXPECT_EQ(reported, (std::vector<std::string>{"said at the start", "said at the end"}))
          << "the messages go to the report";
    } else {
      EXPECT_TRUE(reported.empty());
      for (const char* line : {"said at the start\n", "raw diagnostic\n", "said at the end\n"}) {
        EXPECT_NE(atSysop.find(line), std::string::npos) << line << " is not where the sysop reads: " << atSysop;
      }
    }
    if (c.console_with_link) {
      EXPECT_NE(atSysop.find("console picture"), std::string::npos);
    }
  }
}

// Given back, the terminal is in its normal state with the cursor on the
// line below the program's 25 rows (when the program asks for it), once;
// taken again it is raw and redrawn whole.
TEST_F(RealEnvTest, ReleaseAndRetakeOfTheTerminal) {
  setenv("QUINTARA_CONSOLE", slave_name_.c_str(), 1);
  for (bool below : {true, false}) {
    SCOPED_TRACE(below ? "cursor below the screen" : "cursor left where it is");
    RealEnv real(2, kArgv, {.alternate_screen = false, .cursor_below_screen = below});
    ASSERT_TRUE(real.HasTerminal()) << real.ConsoleError();
    real.env().screen->Print("Picture");
    real.env().waiter->Wait(0);
    Received();
    struct termios mode {};
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      real.ReleaseTerminal();
      // The line discipline, cooked again, sends the line end as CR CR LF.
      std::string sent = Received();
      const std::string kBelow = "\x1b[25;1H\r\r\n";
      EXPECT_EQ(sent.size() >= kBelow.size() && sent.compare(sent.size() - kBelow.size(), kBelow.size(), kBelow) == 0,
                below)
          << sent;
      ASSERT_EQ(tcgetattr(slave_, &mode), 0);
      EXPECT_TRUE(mode.c_lflag & ICANON);
      real.ReleaseTerminal();
      EXPECT_EQ(ReadAvailable(master_, 50), "") << "a second release sends nothing";

      real.RetakeTerminal();
      ASSERT_EQ(tcgetattr(slave_, &mode), 0);
      EXPECT_FALSE(mode.c_lflag & ICANON);
      real.env().waiter->Wait(0);
      TextScreen shown;
      AnsiInterpreter(shown).Feed(Utf8ToCp437(Received()));
      EXPECT_EQ(shown.RowText(1, 1, 7), "Picture") << "the whole screen is drawn again";
    }
  }
}

// A drop file that reports a local session on a FOSSIL line: standard input
// and output become the console, and the terminal QUINTARA_CONSOLE named is
// given back first, the cursor below the screen.
TEST_F(RealEnvTest, StandardIoTakesOverFromTheConsoleDevice) {
  TestPty stdio{true};
  ASSERT_TRUE(stdio.made);
  setenv("QUINTARA_CONSOLE", slave_name_.c_str(), 1);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(stdio.slave, 0);
    dup2(stdio.slave, 1);
    RealEnv real(2, kArgv, {.stdio_is_caller = true, .alternate_screen = false, .cursor_below_screen = true});
    if (!real.HasTerminal()) _exit(3);
    Env& e = platform::env();
    e.screen->Print("one");
    e.waiter->Wait(0);
    real.UseStandardIoAsConsole();
    if (!real.HasTerminal() || e.renderer == nullptr) _exit(4);
    e.screen->SetCursor(2, 1);
    e.screen->Print("two");
    e.waiter->Wait(0);
    if (write(ready[1], "r", 1) != 1) _exit(5);
    // The sysop's key now comes from standard input.
    std::optional<PcKey> key;
    for (int i = 0; i < 50 && !key; ++i) {
      e.waiter->Wait(0.1);
      key = e.keyboard->Poll();
    }
    _exit(key && key->ch == 'k' ? 0 : 6);
  }
  close(ready[1]);
  char r = 0;
  ASSERT_EQ(read(ready[0], &r, 1), 1);
  close(ready[0]);
  std::string device = ReadAvailable(master_, 1000, 100);
  // The picture as it stood before the cursor went below it (and the
  // screen scrolled).
  TextScreen onDevice;
  AnsiInterpreter(onDevice).Feed(Utf8ToCp437(device.substr(0, device.rfind("\x1b[25;1H\r"))));
  EXPECT_EQ(onDevice.RowText(1, 1, 3), "one") << device;
  EXPECT_NE(device.find("\x1b[25;1H\r\r\n"), std::string::npos) << "the device is given back";
  struct termios mode {};
  ASSERT_EQ(tcgetattr(slave_, &mode), 0);
  EXPECT_TRUE(mode.c_lflag & ICANON) << "the device is out of raw mode";
  TextScreen onStdio;
  AnsiInterpreter(onStdio).Feed(Utf8ToCp437(ReadAvailable(stdio.master, 1000, 100)));
  EXPECT_EQ(onStdio.RowText(1, 1, 3), "one") << "standard output shows the whole console";
  EXPECT_EQ(onStdio.RowText(2, 1, 3), "two");
  ASSERT_EQ(write(stdio.master, "k", 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A companion program takes the process's place: what the caller's link
// has gathered is written before the exec, which leaves nobody to write it
// after.
TEST(RealEnvCompanion, TheCallersGatheredTextIsWrittenBeforeTheExec) {
  class KeepingLink : public NullLink {
   public:
    void Gather(std::string_view text) override { kept.append(text); }
    bool Flush() override {
      if (!kept.empty()) written.push_back(kept);
      kept.clear();
      return true;
    }
    std::string kept;
    std::vector<std::string> written;
  } link;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  unsetenv("QUINTARA_CONSOLE");
  {
    RealEnv real(1, kArgv, {.stdin_fd = fds[0], .stdout_fd = fds[1]});
    real.env().link = &link;
    link.Gather("\x1b[2J");
    link.Gather("Running the set-up");
    real.system().SetProgramPath("/nonexistent/directory/quintara");
    std::string why = real.system().ExecSibling("zv_setup");
    EXPECT_NE(why.find("Cannot run /nonexistent/directory/zv_setup"), std::string::npos) << why;
    EXPECT_EQ(link.written, std::vector<std::string>{"\x1b[2JRunning the set-up"});
  }
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace platform
