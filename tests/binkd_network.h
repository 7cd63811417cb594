// Boards of a network on this machine for the end-to-end tests: each its own
// game directory, binkd configuration, outbound and inbound, and a binkd
// daemon listening on a port of its own on 127.0.0.1. The test starts the
// polls (binkd -p -P) and runs zv_net as cron or binkd's exec would.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/game_dir.h"

namespace e2e {

inline std::string BinkdProgram() {
  for (const char* path : {"/usr/sbin/binkd", "/usr/bin/binkd", "/usr/local/sbin/binkd"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return std::string();
}

// `n` different free TCP ports on 127.0.0.1 (the kernel's choice, all held
// until all are chosen, then released).
inline std::vector<int> FreePorts(int n) {
  std::vector<int> fds, ports;
  for (int i = 0; i < n; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    fds.push_back(fd);
    ports.push_back(ntohs(a.sin_port));
  }
  for (int fd : fds) close(fd);
  return ports;
}

inline bool Accepts(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// A program run to its end (or killed after `seconds`), its output kept.
struct Ran {
  int status = -1;
  std::string output;
};

// `argv` in `dir` in a session of its own, its output and errors to `log`.
inline ChildOptions Logged(const std::vector<std::string>& argv, const std::string& dir, const std::string& log,
                           const std::map<std::string, std::string>& env = {}) {
  ChildOptions program;
  program.argv = argv;
  program.dir = dir;
  program.stdout_path = program.stderr_path = log;
  program.env = env;
  return program;
}

inline Ran Run(const std::vector<std::string>& argv, const std::string& dir, const std::string& log,
               const std::map<std::string, std::string>& env = {}, double seconds = 60) {
  std::optional<int> status = RunToEnd(Logged(argv, dir, log, env), seconds);
  return Ran{status.value_or(-1), ReadFile(log)};
}

struct NetBoard {
  std::string name;     // "hub", "two", "three"
  std::string address;  // 1:1/1 ...
  int port = 0;
  std::string root;     // the board's directory: game/, outb/, in/, ...
  std::string Game() const { return root + "/game"; }
  std::string Outbound() const { return root + "/outb"; }
  std::string Inbound() const { return root + "/in"; }
  std::string Insecure() const { return root + "/insecure"; }
  std::string Config() const { return root + "/binkd.cfg"; }
  std::string GameFile(const std::string& name) const { return Game() + "/" + name; }
  std::shared_ptr<ChildProcess> daemon;  // binkd listening
};

// The network "QNET": hub 1:1/1, members 1:1/2 and 1:1/3, one session
// password per link.
class BinkdNetwork {
 public:
  BinkdNetwork() {
    char name[] = "/tmp/quintara-net-XXXXXX";
    root_ = mkdtemp(name);
    std::vector<int> ports = FreePorts(3);
    Add("hub", "1:1/1", ports[0]);
    Add("two", "1:1/2", ports[1]);
    Add("three", "1:1/3", ports[2]);
    passwords_ = {{"two", "Gr33nFelt"}, {"three", "Bl4ckJack"}};
    for (auto& [boardName, board] : boards_) {
      for (const char* dir : {"game", "outb", "in", "insecure", "tmp"}) std::filesystem::create_directories(board.root + "/" + dir);
      WriteFile(board.GameFile("QUINTARA.NET"), NetSettings(board));
      WriteFile(board.Config(), BinkdConfig(board));
    }
  }
  ~BinkdNetwork() {
    for (auto& [name, board] : boards_) StopDaemon(board);
    if (!getenv("QUINTARA_KEEP_NET")) {
      std::error_code ignored;
      std::filesystem::remove_all(root_, ignored);
    }
  }
  BinkdNetwork(const BinkdNetwork&) = delete;
  BinkdNetwork& operator=(const BinkdNetwork&) = delete;

  NetBoard& operator[](const std::string& name) { return boards_.at(name); }

  // Makes each board's game directory one the door can play in: the demo
  // site's files and the built screen library and intro files.
  void MakeGameDirectories() {
    namespace fs = std::filesystem;
    for (auto& [name, board] : boards_) {
      for (const auto& entry : fs::directory_iterator(SourceDir() + "/demo")) {
        if (entry.is_regular_file()) fs::copy_file(entry.path(), board.GameFile(entry.path().filename().string()));
      }
      for (const char* file : {"QUINTARA.SLB", "QUINTARA.ANS", "QUINTARA.ASC"}) {
        fs::copy_file(BinDir() + "/" + file, board.GameFile(file), fs::copy_options::overwrite_existing);
      }
    }
  }
  const std::string& root() const { return root_; }
  std::string Password(const std::string& member) const { return passwords_.at(member); }

  // A board's QUINTARA.NET.
  std::string NetSettings(const NetBoard& b) const {
    std::string text = "Network QNET\r\nAddress " + b.address + "\r\nBBS " + BbsName(b.name) + "\r\n";
    if (b.name == "hub") {
      text += "Role hub\r\n";
      for (const char* m : {"two", "three"}) text += "Member " + boards_.at(m).address + " " + passwords_.at(m) + "\r\n";
    } else {
      text += "Role member\r\nHub " + boards_.at("hub").address + " " + passwords_.at(b.name) + "\r\n";
    }
    return text + "Outbound " + b.Outbound() + "\r\nInbound " + b.Inbound() + "\r\n";
  }
  static std::string BbsName(const std::string& name) {
    return name == "hub" ? "Quintarra Central" : name == "two" ? "The Crystal Cave" : "Night Owl BBS";
  }

  // binkd's configuration: the domain's outbound, the address, the port on
  // 127.0.0.1, a secure and an unsecure inbound, and a node line with the
  // session password for each link.
  std::string BinkdConfig(const NetBoard& b) const {
    std::string c = "domain qnet " + b.Outbound() + " 1\n"
                    "address " + b.address + "@qnet\n"
                    "sysname \"" + BbsName(b.name) + "\"\nsysop \"Sysop\"\nlocation \"Test\"\n"
                    "nodeinfo 115200,TCP,BINKP\n"
                    "listen 127.0.0.1:" + std::to_string(b.port) + "\n"
                    "inbound " + b.Inbound() + "\n"
                    "inbound-nonsecure " + b.Insecure() + "\n"
                    "temp-inbound " + b.root + "/tmp\n"
                    "log " + b.root + "/binkd.log\nloglevel 4\nconlog 0\n"
                    "pid-file " + b.root + "/binkd.pid\n"
                    "try 3\nhold 1s\n"
                    // What binkd runs after a session that brought a packet
                    // of the network, as the README gives it, on the boards'
                    // clock. (binkd itself keeps the real one: the fake
                    // clock's library does not survive binkd's forks.)
                    "exec \"/usr/bin/env " + ClockWords() + " " + BinDir() + "/zv_net --dir " + b.Game() + " run\" */q?_*\n";
    auto node = [&](const NetBoard& other, const std::string& password) {
      return "node " + other.address + "@qnet 127.0.0.1:" + std::to_string(other.port) + " " + password + "\n";
    };
    if (b.name == "hub") {
      for (const char* m : {"two", "three"}) c += node(boards_.at(m), passwords_.at(m));
    } else {
      c += node(boards_.at("hub"), passwords_.at(b.name));
    }
    return c;
  }

  // Each board's daemon, listening; false when one does not come up.
  // What binkd runs keeps the boards' clock: `when` ("2026-06-20 12:00:00").
  bool StartDaemons(const std::string& when) {
    SetClock(when);
    for (auto& [name, board] : boards_) {
      board.daemon = std::make_shared<ChildProcess>();
      board.daemon->Start(Logged({BinkdProgram(), "-C", "-s", board.Config()}, board.root, board.root + "/daemon.out"));
    }
    double until = Now() + 15;
    for (auto& [name, board] : boards_) {
      while (!Accepts(board.port)) {
        if (Now() > until) return false;
        poll(nullptr, 0, 50);
      }
    }
    return true;
  }
  void StopDaemon(NetBoard& b) {
    if (!b.daemon || !b.daemon->Running()) return;
    b.daemon->SignalSession(SIGTERM);
    b.daemon->WaitExit(5);
    b.daemon.reset();  // killed, with its session, if still there
  }

  // A member calls the hub and the two exchange what waits for each other;
  // the member's binkd runs its exec before the poll ends.
  // A hub that is attaching a packet for the member at that moment holds
  // the member's busy flag and turns the call away ("busy"): the member
  // calls again, as binkd would at its next try.
  Ran Poll(const std::string& member) {
    NetBoard& b = boards_.at(member);
    Ran ran;
    for (int call = 0; call < 20; ++call) {
      size_t before = ReadFile(b.root + "/binkd.log").size();
      ran = Run({BinkdProgram(), "-p", "-P", boards_.at("hub").address + "@qnet", b.Config()}, b.root,
                b.root + "/poll.out");
      if (ReadFile(b.root + "/binkd.log").find("busy", before) == std::string::npos) break;
      poll(nullptr, 0, 200);
    }
    return ran;
  }

  // zv_net in the board's game directory, as cron runs it.
  Ran ZvNet(const std::string& board, const std::string& command) {
    NetBoard& b = boards_.at(board);
    return Run({BinDir() + "/zv_net", "--dir", b.Game(), command}, b.root, b.root + "/zv_net.out", Clock());
  }
  // Sets the boards' clock ("2026-06-20 12:00:00", local time) for what
  // starts from now on, binkd's exec included (the daemons read their
  // configuration again at their next session).
  void SetClock(const std::string& when) {
    std::tm tm{};
    strptime(when.c_str(), "%Y-%m-%d %H:%M:%S", &tm);
    tm.tm_isdst = -1;
    offset_ = static_cast<long long>(mktime(&tm)) - static_cast<long long>(time(nullptr));
    for (auto& [name, board] : boards_) WriteFile(board.Config(), BinkdConfig(board));
  }
  // The fake clock as an offset from the real one (no blank in it, so it
  // stands in binkd's exec line).
  std::map<std::string, std::string> Clock() const {
    // A sanitizer build of the programs must then not insist on its
    // runtime being first in the library list.
    return {{"LD_PRELOAD", FakeTimeLibrary()},
            {"FAKETIME", (offset_ >= 0 ? "+" : "") + std::to_string(offset_)},
            {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  }
  std::string ClockWords() const {
    std::string words;
    for (const auto& [name, value] : Clock()) words += (words.empty() ? "" : " ") + name + "=" + value;
    return words;
  }
  static std::string FakeTimeLibrary() {
    for (const auto& dir : std::filesystem::directory_iterator("/usr/lib")) {
      std::string candidate = dir.path().string() + "/faketime/libfaketime.so.1";
      if (std::filesystem::exists(candidate)) return candidate;
    }
    return "/usr/lib/faketime/libfaketime.so.1";
  }

 private:
  void Add(const std::string& name, const std::string& address, int port) {
    NetBoard b;
    b.name = name;
    b.address = address;
    b.port = port;
    b.root = root_ + "/" + name;
    boards_[name] = b;
  }

  std::string root_;
  long long offset_ = 0;
  std::map<std::string, NetBoard> boards_;
  std::map<std::string, std::string> passwords_;
};

}  // namespace e2e
