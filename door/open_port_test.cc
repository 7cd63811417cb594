#include "door/open_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "door/caller_line.h"
#include "door/caller_link.h"
#include "door/door_session.h"
#include "door/key_reading.h"
#include "door/time_budget.h"
#include "door/utilities.h"
#include "formats/test_screen_library.h"
#include "platform/fake_env.h"
#include "platform/link.h"
#include "platform/program_state.h"
#include "platform/raw_socket_link.h"
#include "platform/run_time_error.h"
#include "platform/stdio_link.h"
#include "platform/telnet_link.h"
#include "platform/terminal_renderer.h"
#include "platform/test_pty.h"

namespace {

std::string ScreenText(const platform::TextScreen& screen) {
  std::string all;
  for (int row = 1; row <= platform::TextScreen::kRows; ++row) {
    std::string text = screen.RowText(row);
    all += text.substr(0, text.find_last_not_of(' ') + 1) + "\n";
  }
  return all;
}

// A remote start just before the port opens: configuration read, drop file
// read, time set (error stage 8).
struct PortTest : ::testing::Test {
  platform::FakeEnv fake;
  int door_end = -1, caller_end = -1;

  void SetUp() override {
    platform::ResetProgramState();
    DoorSession& s = Session;
    s.GameTitle = "Quintarra";
    s.GameFileName = "QUINTARA";
    s.ProgramPrefix = "ZV";
    s.UserName = "JOHN SMITH";
    s.ConnectSpeed = "38400";
    s.NodeNumber = "1";
    s.ErrorStage = ErrorStage::kTimeAndLink;
    s.CurrentProc = "SetTimes";
    s.StartTime = 12 * 3600;
    s.EndTime = 13 * 3600;
    s.Node.PortAddress = "03F8";
    s.Node.PortIrq = "4 ";
    fake.files.Put("QUINTARA.SLB", BuiltLibrary());
  }
  void TearDown() override {
    if (platform::Link* link = OpenedLink()) link->Close();
    SetCallerStdio(0, 1);
    for (int fd : {door_end, caller_end}) {
      if (fd >= 0) close(fd);
    }
  }
  void MakeSocketPair() {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    door_end = fds[0];
    caller_end = fds[1];
  }
  // OpenCommPort, which must end the program; returns the exit status.
  int OpenExpectingTheEnd() {
    try {
      OpenCommPort();
    } catch (const platform::ProgramExit& exit) {
      return exit.status;
    }
    ADD_FAILURE() << "the port opened";
    return -1;
  }
};

TEST_F(PortTest, UartModeOpensTheDeviceQuintaraComdevNames) {
  TestPty pty(false);
  ASSERT_TRUE(pty.made);
  fake.system.env["QUINTARA_COMDEV"] = pty.path;
  std::vector<std::pair<int, int>> told;
  Hooks.CallerLinkOpened = [&told](int in, int out) { told.emplace_back(in, out); };

  OpenCommPort();
  EXPECT_TRUE(Session.PortOpen);
  EXPECT_EQ(Session.FossilMode, 0);
  ASSERT_NE(OpenedLink(), nullptr);
  EXPECT_EQ(platform::env().link, OpenedLink());
  // The program learns the device's descriptor as the caller's.
  int device = platform::env().link->Fd();
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{device, device}}));
  platform::env().link->Send("\x1b[2JHello");
  EXPECT_EQ(ReadAvailable(pty.master, 1000, 20), "\x1b[2JHello");
  ASSERT_EQ(write(pty.master, "y", 1), 1);
  pollfd p = {platform::env().link->Fd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 1000), 1);
  EXPECT_EQ(SerialPort(), "y");
  OpenedLink()->Close();
}

TEST_F(PortTest, UartPortThatCannotBeOpenedIsAStartUpErrorWithItsCauseReported) {
  struct Case {
    const char* port;
    const char* device;
    const char* cause;  // in the report's stage line
  };
  const Case cases[] = {{"0005", "", "no serial device for this port"},
                        {"02E9", "", "no serial device for this port"},
                        {"    ", "", "no serial device for this port"},
                        {"03F8", "/dev/null", "/dev/null is not a terminal"},
                        {"03F8", "/nonexistent/port", "cannot open /nonexistent/port: No such file or directory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.port) + " " + c.device);
    Session.Node.PortAddress = c.port;
    Session.PortOpen = false;
    Session.ErrorStage = ErrorStage::kTimeAndLink;
    Session.ErrorReported = false;
    if (fake.files.Has("QUINTARA.ERR")) fake.files.Remove("QUINTARA.ERR");
    if (*c.device) fake.system.env["QUINTARA_COMDEV"] = c.device;
    else fake.system.env.erase("QUINTARA_COMDEV");
    fake.screen.ClearAll();
    EXPECT_EQ(OpenExpectingTheEnd(), 1);
    EXPECT_FALSE(Session.PortOpen);
    EXPECT_NE(ScreenText(fake.screen).find("could not start: no line to the caller"), std::string::npos)
        << ScreenText(fake.screen);  // screen 17
    std::string report = fake.files.Get("QUINTARA.ERR");
    EXPECT_NE(report.find("\r\nStart-Up Stage 8 (Time Setting And Link): " + std::string(c.cause) + "\r\n"),
              std::string::npos)
        << report;
  }
}

TEST_F(PortTest, FossilStatusZeroShowsTheTwoLinesThenTheFailureReport) {
  int null_device = open("/dev/null", O_RDWR);
  SetCallerStdio(null_device, null_device);
  Session.FossilMode = -1;
  std::string shown;
  double waited = 0;
  fake.waiter.on_wait = [&](double seconds) {
    if (shown.empty()) shown = ScreenText(fake.screen);  // during the pause
    waited += seconds;
  };
  EXPECT_EQ(OpenExpectingTheEnd(), 1);
  close(null_device);

  EXPECT_NE(shown.find("Fossil Error #0 / Shutting Down Door...\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\nTry Door Using Standard COM Port Addressing..."), std::string::npos) << shown;
  EXPECT_EQ(waited, 5);
  EXPECT_EQ(Session.FossilMode, 0);
  EXPECT_FALSE(Session.PortOpen);
  EXPECT_EQ(fake.files.Get("QUINTARA.ERR").rfind("Quintarra ERROR 255 on 06-15-2026 at 12:00:0", 0), 0u)
      << fake.files.Get("QUINTARA.ERR");
  EXPECT_NE(fake.files.Get("QUINTARA.ERR").find("Last Precedure Was: TimeDelay\r\n"), std::string::npos);
}

TEST_F(PortTest, FossilNoticeCostsNoPauseWhenNoTerminalShowsTheConsole) {
  MakeSocketPair();
  SetCallerStdio(door_end, door_end);
  Session.FossilMode = -1;
  double waited = 0;
  fake.waiter.on_wait = [&](double seconds) { waited += seconds; };
  OpenCommPort();
  EXPECT_EQ(Session.FossilMode, 6484);
  EXPECT_NE(ScreenText(fake.screen).find("Using Dectected Fossil...\n"), std::string::npos);
  EXPECT_EQ(waited, 0);
}

TEST_F(PortTest, FossilModeTakesTheCallerOnStandardInputAndOutput) {
  MakeSocketPair();
  SetCallerStdio(door_end, door_end);
  Session.FossilMode = -1;
  double waited = 0;
  fake.waiter.on_wait = [&](double seconds) { waited += seconds; };

  // The sysop's console is shown on a terminal: the line gets its second.
  int console[2];
  ASSERT_EQ(pipe(console), 0);
  fcntl(console[0], F_SETFL, O_NONBLOCK);
  fcntl(console[1], F_SETPIPE_SZ, 1 << 20);
  platform::TerminalRenderer renderer(fake.screen, console[1]);
  fake.env.renderer = &renderer;

  OpenCommPort();
  EXPECT_EQ(Session.FossilMode, 6484);
  EXPECT_TRUE(Session.PortOpen);
  EXPECT_NE(ScreenText(fake.screen).find("Using Dectected Fossil...\n"), std::string::npos);
  EXPECT_EQ(waited, 1);
  fake.env.renderer = nullptr;
  close(console[0]);
  close(console[1]);
  platform::env().link->Send("caller text");
  EXPECT_EQ(ReadAvailable(caller_end, 1000, 20), "caller text");
  ASSERT_EQ(write(caller_end, "\x1b[A", 3), 3);
  pollfd p = {door_end, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 1000), 1);
  EXPECT_EQ(SerialPort(), "\x1b");
  EXPECT_EQ(SerialPort(), "[");
  EXPECT_EQ(SerialPort(), "A");
  EXPECT_EQ(SerialPort(), "");
}

// Which end of the caller's link the door takes, and whether it speaks
// telnet there. SOCKET=n names the socket whatever else is said; FOSSIL
// puts the caller on standard input and output whatever a DOOR32.SYS says
// (comm type 2 with the handle of no socket, -1, a closed descriptor or a
// pipe included); otherwise a DOOR32.SYS of comm type 2 names the socket.
// On a socket the door offers echo and suppress-go-ahead, doubles 255 and
// takes the caller's telnet commands out; with RAW it does none of that,
// like standard input and output.
TEST_F(PortTest, SocketOrStandardIoAndTelnetOrRaw) {
  enum Handle { kNone, kSocket, kMinusOne, kClosed, kPipe };
  struct Case {
    const char* command;  // '#' the socket's descriptor
    int comm_type;        // of a DOOR32.SYS, -1 no DOOR32.SYS
    Handle handle;        // its line 2
    char link;            // 'T' telnet socket, 'R' raw socket, 'F' standard input and output
  };
  const Case cases[] = {
      {"", 2, kSocket, 'T'},
      {"SOCKET=#", -1, kNone, 'T'},
      {"SOCKET=# FOSSIL", -1, kNone, 'T'},
      {"SOCKET=#", 1, kMinusOne, 'T'},
      {"RAWX", 2, kSocket, 'T'},
      {"FOSSIL", 2, kSocket, 'F'},
      {"FOSSIL", 2, kMinusOne, 'F'},
      {"FOSSIL", 2, kClosed, 'F'},
      {"FOSSIL", 2, kPipe, 'F'},
      {"FOSSIL", 1, kMinusOne, 'F'},
      {"FOSSIL", -1, kNone, 'F'},
      {"RAW", 2, kSocket, 'R'},
      {"raw", 2, kSocket, 'R'},
      {"SOCKET=# RAW", -1, kNone, 'R'},
      {"RAW SOCKET=# FOSSIL", 2, kMinusOne, 'R'},
      {"FOSSIL RAW", 2, kSocket, 'F'},
      {"FOSSIL RAW", -1, kNone, 'F'},
  };
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " comm type " + std::to_string(c.comm_type) + " handle " +
                 std::to_string(c.handle));
    MakeSocketPair();
    int stdio[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, stdio), 0);
    SetCallerStdio(stdio[0], stdio[0]);
    std::string command = c.command;
    if (size_t at = command.find('#'); at != std::string::npos) command.replace(at, 1, std::to_string(door_end));
    Session.CommandLine = Upper(command);
    Session.FossilMode = command.find("FOSSIL") != std::string::npos ? -1 : 0;
    Session.PortOpen = false;
    Session.Door32CommType = static_cast<int16_t>(c.comm_type);
    const int handles[] = {-1, door_end, -1, 999, pipe_fds[0]};
    Session.Door32Handle = handles[c.handle];
    // The program learns which descriptors carry the caller.
    std::vector<std::pair<int, int>> told;
    Hooks.CallerLinkOpened = [&told](int in, int out) { told.emplace_back(in, out); };

    OpenCommPort();
    ASSERT_TRUE(Session.PortOpen);
    int linkFd = c.link == 'F' ? stdio[0] : door_end;
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{linkFd, linkFd}}));
    platform::Link* link = platform::env().link;
    char kind = dynamic_cast<platform::TelnetLink*>(link)         ? 'T'
                : dynamic_cast<platform::RawSocketLink*>(link)    ? 'R'
                : dynamic_cast<platform::StdioLink*>(link)        ? 'F'
                                                                  : '?';
    EXPECT_EQ(kind, c.link);
    EXPECT_EQ(Session.FossilMode, command.find("FOSSIL") != std::string::npos ? 6484 : 0);
    int caller = c.link == 'F' ? stdio[1] : caller_end;
    int other = c.link == 'F' ? caller_end : stdio[1];
    bool telnet = c.link == 'T';

    // What the door sends at the start, and a 255 of its own.
    link->Send("\xff");
    EXPECT_EQ(ReadAvailable(caller, 1000, 20), telnet ? "\xff\xfb\x01\xff\xfb\x03\xff\xff" : "\xff");
    // The caller's telnet command, a key and an escaped 255.
    const std::string typed("\xff\xfb\x18" "a\xff\xff", 6);
    ASSERT_EQ(write(caller, typed.data(), typed.size()), 6);
    pollfd p = {link->Fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 1000), 1);
    std::string keys;
    for (int i = 0; i < 100 && keys.size() < (telnet ? 2u : 6u); ++i) {
      while (link->DataWaiting()) keys.push_back(static_cast<char>(link->ReadByte()));
      if (keys.size() < (telnet ? 2u : 6u)) poll(&p, 1, 10);
    }
    EXPECT_EQ(keys, telnet ? std::string("a\xff") : typed);
    // The telnet link refuses the option; nothing else answers.
    link->Send("");
    EXPECT_EQ(ReadAvailable(caller, telnet ? 1000 : 50, 20), telnet ? "\xff\xfe\x18" : "");
    EXPECT_EQ(ReadAvailable(other, 0), "");  // the other end got nothing

    OpenedLink()->Close();
    if (c.link != 'F') door_end = -1;  // a socket link closes its socket itself
    for (int fd : {door_end, caller_end, stdio[0], stdio[1]}) {
      if (fd >= 0) close(fd);
    }
    door_end = caller_end = -1;
    SetCallerStdio(0, 1);
  }
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

TEST_F(PortTest, TelnetHandleThatIsNoSocketIsAStartUpError) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  for (int handle : {pipe_fds[0], -1, 999}) {
    SCOPED_TRACE(handle);
    Session.PortOpen = false;
    Session.ErrorStage = ErrorStage::kTimeAndLink;
    Session.Door32CommType = 2;
    Session.Door32Handle = handle;
    Session.ErrorReported = false;
    if (fake.files.Has("QUINTARA.ERR")) fake.files.Remove("QUINTARA.ERR");
    fake.screen.ClearAll();
    EXPECT_EQ(OpenExpectingTheEnd(), 1);
    EXPECT_FALSE(Session.PortOpen);
    EXPECT_NE(ScreenText(fake.screen).find("could not start: no line to the caller"), std::string::npos);
    EXPECT_NE(fake.files.Get("QUINTARA.ERR").find("Start-Up Stage 8 (Time Setting And Link): descriptor " +
                                                   std::to_string(handle) + " is not an open socket"),
              std::string::npos)
        << fake.files.Get("QUINTARA.ERR");
  }
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

TEST_F(PortTest, Utf8WordWrapsTheLink) {
  MakeSocketPair();
  SetCallerStdio(door_end, door_end);
  Session.FossilMode = -1;
  Session.CommandLine = "FOSSIL UTF8";
  OpenCommPort();
  EXPECT_TRUE(Session.Utf8Caller);
  platform::env().link->Send("\xc9\xcd\xbb");
  EXPECT_EQ(ReadAvailable(caller_end, 1000, 20), "\u2554\u2550\u2557");
  ASSERT_EQ(write(caller_end, "\u00e9", 2), 2);
  pollfd p = {door_end, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 1000), 1);
  EXPECT_EQ(SerialPort(), "\x82");
}

TEST_F(PortTest, StalledCallerIsGivenUpOnceTheSessionTimeIsOver) {
  MakeSocketPair();
  SetCallerStdio(door_end, door_end);
  Session.FossilMode = -1;
  OpenCommPort();
  Session.EndTime = SessionSecond() + 60;
  fake.clock.Advance(61);
  platform::env().link->Send(std::string(8 * 1024 * 1024, 'x'));  // nobody reads
  EXPECT_TRUE(platform::env().link->CarrierLost());
}

}  // namespace
