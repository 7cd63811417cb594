#include "door/open_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "door/door_session.h"
#include "door/remote.h"
#include "door/test_screen_library.h"
#include "platform/fake_env.h"
#include "platform/link.h"
#include "platform/run_time_error.h"
#include "platform/telnet_link.h"
#include "platform/test_pty.h"
#include "platform/terminal_renderer.h"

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
    ResetDoorSession();
    DoorSession& s = Session;
    s.GameTitle = "Quintarra";
    s.GameFileName = "QUINTARA";
    s.ProgramPrefix = "ZV";
    s.UserName = "JOHN SMITH";
    s.ConnectSpeed = "38400";
    s.NodeNumber = "1";
    s.ErrorStage = 8;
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

  OpenCommPort();
  EXPECT_TRUE(Session.PortOpen);
  EXPECT_EQ(Session.FossilMode, 0);
  ASSERT_NE(OpenedLink(), nullptr);
  EXPECT_EQ(platform::env().link, OpenedLink());
  platform::env().link->Send("\x1b[2JHello");
  EXPECT_EQ(ReadAvailable(pty.master, 1000, 20), "\x1b[2JHello");
  ASSERT_EQ(write(pty.master, "y", 1), 1);
  pollfd p = {platform::env().link->Fd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 1000), 1);
  EXPECT_EQ(SerialPort(), "y");
  OpenedLink()->Close();
}

TEST_F(PortTest, UartPortThatCannotBeOpenedIsAStartUpErrorNotAReport) {
  struct Case {
    const char* port;
    const char* device;
  };
  const Case cases[] = {{"0005", ""}, {"02E9", ""}, {"    ", ""}, {"03F8", "/dev/null"},
                        {"03F8", "/nonexistent/port"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.port) + " " + c.device);
    Session.Node.PortAddress = c.port;
    Session.PortOpen = false;
    Session.ErrorStage = 8;
    if (*c.device) fake.system.env["QUINTARA_COMDEV"] = c.device;
    else fake.system.env.erase("QUINTARA_COMDEV");
    fake.screen.ClearAll();
    EXPECT_EQ(OpenExpectingTheEnd(), 0);
    EXPECT_FALSE(Session.PortOpen);
    EXPECT_NE(ScreenText(fake.screen).find("could not start: no line to the caller"), std::string::npos)
        << ScreenText(fake.screen);  // screen 17
    EXPECT_FALSE(fake.files.Has("QUINTARA.ERR"));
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
  EXPECT_EQ(OpenExpectingTheEnd(), 0);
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

TEST_F(PortTest, TelnetSocketFromDoor32OrTheCommandLine) {
  struct Case {
    const char* name;
    int comm_type;
    bool socket_word;
    bool fossil;
  };
  const Case cases[] = {{"DOOR32.SYS comm type 2", 2, false, false},
                        {"SOCKET= word", -1, true, false},
                        {"SOCKET= word wins over FOSSIL", -1, true, true},
                        {"DOOR32.SYS with FOSSIL too", 2, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeSocketPair();
    Session.PortOpen = false;
    Session.Door32CommType = static_cast<int16_t>(c.comm_type);
    Session.Door32Handle = c.comm_type == 2 ? door_end : -1;
    Session.CommandLine = c.socket_word ? "SOCKET=" + std::to_string(door_end) : "";
    Session.FossilMode = c.fossil ? -1 : 0;
    OpenCommPort();
    EXPECT_TRUE(Session.PortOpen);
    EXPECT_EQ(Session.FossilMode, c.fossil ? 6484 : 0);
    EXPECT_EQ(ReadAvailable(caller_end, 1000, 20), "\xff\xfb\x01\xff\xfb\x03");
    platform::env().link->Send("\xff");
    EXPECT_EQ(ReadAvailable(caller_end, 1000, 20), "\xff\xff");
    OpenedLink()->Close();  // the link owned the door's end
    door_end = -1;
    close(caller_end);
    caller_end = -1;
  }
}

TEST_F(PortTest, TelnetHandleThatIsNoSocketIsAStartUpError) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  for (int handle : {pipe_fds[0], -1, 999}) {
    SCOPED_TRACE(handle);
    Session.PortOpen = false;
    Session.ErrorStage = 8;
    Session.Door32CommType = 2;
    Session.Door32Handle = handle;
    fake.screen.ClearAll();
    EXPECT_EQ(OpenExpectingTheEnd(), 0);
    EXPECT_FALSE(Session.PortOpen);
    EXPECT_NE(ScreenText(fake.screen).find("could not start: no line to the caller"), std::string::npos);
    EXPECT_FALSE(fake.files.Has("QUINTARA.ERR"));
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
  fake.clock.SetSeconds(Session.EndTime + 1.0);
  platform::env().link->Send(std::string(8 * 1024 * 1024, 'x'));  // nobody reads
  EXPECT_TRUE(platform::env().link->CarrierLost());
}

}  // namespace
