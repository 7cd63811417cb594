// A visit with the real telnet client of inetutils: the client runs on a
// pseudo-terminal the test types on and reads, connects over TCP, and the
// door gets the accepted socket as a DOOR32.SYS telnet socket, as a BBS
// hands it over.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/caller_harness.h"

namespace {

using e2e::Caller;

constexpr const char* kTelnetClient = "/usr/bin/inetutils-telnet";
constexpr int kDoorSocketFd = 5;
constexpr char kEscape[] = "\x1d";  // the client's escape character, ^]

// A TCP socket listening on a free port of the loopback address.
struct Listener {
  int fd = -1;
  int port = 0;
  Listener() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port = ntohs(address.sin_port);
  }
  ~Listener() {
    if (fd >= 0) close(fd);
  }
  // The client's connection, or -1 when none comes within `seconds`.
  int Accept(double seconds) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) return -1;
    return accept(fd, nullptr, nullptr);
  }
};

// The telnet client on the slave side of `pty`, its controlling terminal,
// in a session of its own; killed at the end if still running.
class TelnetClient : public e2e::ChildProcess {
 public:
  TelnetClient(const TestPty& pty, const std::string& home, int port) {
    int terminal = open(pty.path.c_str(), O_RDWR | O_NOCTTY);
    if (terminal < 0) return;
    e2e::ChildOptions client;
    client.path = kTelnetClient;
    client.argv = {"telnet", "127.0.0.1", std::to_string(port)};
    client.stdin_fd = client.stdout_fd = client.stderr_fd = terminal;
    client.controlling_terminal = true;
    client.env = {{"HOME", home}, {"TERM", "ansi"}};  // no .telnetrc of the machine's user
    Start(client);
    close(terminal);
  }
  // True once the client has ended, within `seconds`.
  bool Ended(double seconds) { return WaitExit(seconds).has_value(); }
};

// Gives the client one command at its "telnet>" prompt (entered with the
// escape character); the client goes back to the connection after it.
void ClientCommand(Caller& caller, const std::string& command) {
  size_t from = caller.received().size();
  caller.Send(kEscape);
  ASSERT_TRUE(caller.WaitForBytes("telnet> ", 5, from)) << caller.received().substr(from);
  caller.Send(command + "\n");
}

TEST(TelnetClientVisit, BinaryBothWaysAndAreYouThereAnsweredDuringAVisit) {
  ASSERT_EQ(access(kTelnetClient, X_OK), 0) << kTelnetClient << " missing: run tools/setup-machine.sh";
  e2e::GameDir dir;
  dir.SetConfigLine(6, "DOOR32.SYS");
  dir.Write("DOOR32.SYS", e2e::Door32Sys(2, kDoorSocketFd, "Tessa Quill", 30));
  Listener listener;
  ASSERT_NE(listener.port, 0);
  TestPty pty(false);
  ASSERT_TRUE(pty.made);
  TelnetClient client(pty, dir.path, listener.port);
  int connection = listener.Accept(10);
  ASSERT_GE(connection, 0) << "the telnet client did not connect";

  e2e::DoorProcess door;
  e2e::DoorOptions options;
  options.pass_fds.push_back({kDoorSocketFd, connection});
  door.Start(dir, options);
  close(connection);  // the door alone holds its end now
  Caller caller(pty.TakeMaster());

  // The door's offers put the client in character mode; then start-up, a
  // blank every quarter second, until the main menu stands.
  ASSERT_TRUE(e2e::ToMainMenu(caller)) << caller.received();

  // The client shows the negotiation it sends and receives.
  ClientCommand(caller, "toggle options");
  ASSERT_TRUE(caller.WaitForBytes("Will show option processing", 5));

  // Binary both ways: the client asks for both directions at once and
  // waits for both answers.
  size_t from = caller.received().size();
  ClientCommand(caller, "toggle binary");
  ASSERT_TRUE(caller.WaitForBytes("SENT WILL BINARY", 5, from)) << caller.received().substr(from);
  EXPECT_TRUE(caller.WaitForBytes("RCVD WILL BINARY", 5, from)) << caller.received().substr(from);
  EXPECT_TRUE(caller.WaitForBytes("RCVD DO BINARY", 5, from)) << caller.received().substr(from);

  ClientCommand(caller, "send ayt");
  EXPECT_TRUE(caller.WaitForBytes("[Yes]", 5, from)) << caller.received().substr(from);

  // With binary on in both directions the client now switches it off.
  from = caller.received().size();
  ClientCommand(caller, "toggle binary");
  EXPECT_TRUE(caller.WaitForBytes("Negotiating network ascii mode", 5, from)) << caller.received().substr(from);
  EXPECT_TRUE(caller.WaitForBytes("RCVD WONT BINARY", 5, from)) << caller.received().substr(from);
  EXPECT_TRUE(caller.WaitForBytes("RCVD DONT BINARY", 5, from)) << caller.received().substr(from);

  // The keys still reach the game: quit from the main menu.
  caller.Settle(100);
  caller.Send("7");
  ASSERT_TRUE(caller.WaitForScreen(e2e::kQuitQuestionText)) << caller.ScreenText();
  caller.Send("Y");
  ASSERT_EQ(door.WaitExit(10), 0) << dir.Read("door.stderr") << caller.ScreenText();
  EXPECT_EQ(e2e::OutReasons(dir), std::vector<std::string>{"Quit Before Playing"});
  EXPECT_FALSE(dir.Exists("QUINTARA.ERR")) << dir.Read("QUINTARA.ERR");
  EXPECT_TRUE(caller.WaitForBytes("Connection closed by foreign host", 5)) << caller.received();
  EXPECT_TRUE(client.Ended(5));
}

}  // namespace
