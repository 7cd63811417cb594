// Nodes as real processes: forked children, each with a door session of its
// own, race on one game directory of the real file system (the locks are
// the kernel's), released at the same moment. Results come back through a
// pipe per child.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "door/error_trap.h"
#include "door/sharing_retry.h"
#include "door/visit_log.h"
#include "formats/hands_record.h"
#include "league/league_fixture.h"
#include "league/league_text.h"
#include "platform/posix_file_system.h"

namespace league_test {
namespace {

// What a node child starts with.
struct NodeSetup {
  std::string date = "07-01-2026";
  double seconds = 9 * 3600.0;
  std::string user = "ALICE";
  std::string node = "1";
  int lockRetryMs = 200;
  // How a wait of the door passes: by default each second of it is 20 ms
  // of real time (the retry pauses of ErrorTrap), so contention is real but
  // short.
  std::function<void(double)> onWait;
  // The file system the node uses; the real one when null.
  std::function<platform::FileSystem*(platform::FileSystem& real)> files;
};

struct NodeResult {
  int status = -1;  // exit status, 128 + the signal when killed
  std::string text;
};

// A real file system that kills its own process (SIGKILL) just before the
// n-th write (WriteAt, Append, Truncate, Rename, Remove), the way a door
// dies at any instant.
class KillingFileSystem : public platform::FileSystem {
 public:
  KillingFileSystem(platform::FileSystem& real, int killAt) : real_(real), countdown_(killAt) {}

  class KillingFile : public platform::File {
   public:
    KillingFile(KillingFileSystem& fs, std::unique_ptr<platform::File> file) : fs_(fs), file_(std::move(file)) {}
    uint64_t Size() override { return file_->Size(); }
    std::string ReadAt(uint64_t offset, size_t n) override { return file_->ReadAt(offset, n); }
    void WriteAt(uint64_t offset, std::string_view data) override {
      fs_.Write();
      file_->WriteAt(offset, data);
    }
    void Append(std::string_view data) override {
      fs_.Write();
      file_->Append(data);
    }
    void Truncate(uint64_t size) override {
      fs_.Write();
      file_->Truncate(size);
    }
    void Sync() override { file_->Sync(); }

   private:
    KillingFileSystem& fs_;
    std::unique_ptr<platform::File> file_;
  };

  std::unique_ptr<platform::File> Open(const std::string& path, platform::Access access,
                                       platform::Share share) override {
    return std::make_unique<KillingFile>(*this, real_.Open(path, access, share));
  }
  bool Exists(const std::string& path) override { return real_.Exists(path); }
  bool IsDirectory(const std::string& path) override { return real_.IsDirectory(path); }
  void Rename(const std::string& from, const std::string& to) override {
    Write();
    real_.Rename(from, to);
  }
  void Remove(const std::string& path) override {
    Write();
    real_.Remove(path);
  }
  std::vector<std::string> ListFiles(const std::string& dir) override { return real_.ListFiles(dir); }
  std::vector<std::string> ListEntries(const std::string& dir) override { return real_.ListEntries(dir); }
  void MakeDirectory(const std::string& path) override {
    Write();
    real_.MakeDirectory(path);
  }
  bool CreateNew(const std::string& path, std::string_view content) override {
    Write();
    return real_.CreateNew(path, content);
  }
  platform::TemporaryFile CreateTemporary(const std::string& beside) override {
    platform::TemporaryFile temp = real_.CreateTemporary(beside);
    temp.file = std::make_unique<KillingFile>(*this, std::move(temp.file));
    return temp;
  }
  std::string FollowLinks(const std::string& path) override { return real_.FollowLinks(path); }
  std::optional<platform::FileAttributes> Attributes(const std::string& path) override {
    return real_.Attributes(path);
  }
  std::optional<int64_t> ModifiedTime(const std::string& path) override { return real_.ModifiedTime(path); }

  void Write() {
    if (--countdown_ == 0) raise(SIGKILL);
  }

 private:
  platform::FileSystem& real_;
  int countdown_;
};

class MultiNode : public LeagueTest {
 protected:
  void SetUp() override {
    LeagueTest::SetUp();
    char name[] = "/tmp/quintara_nodes_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    std::filesystem::copy_file(std::string(QUINTARA_BIN_DIR) + "/QUINTARA.SLB", dir_ + "/QUINTARA.SLB");
    SetUpGate();
  }
  void TearDown() override {
    for (auto& [pid, fd] : children_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      close(fd);
    }
    children_.clear();
    CloseGate();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // A new gate for the nodes started from now on.
  void SetUpGate() {
    CloseGate();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    gate_read_ = fds[0];
    gate_write_ = fds[1];
  }
  void CloseGate() {
    if (gate_read_ >= 0) close(gate_read_);
    if (gate_write_ >= 0) close(gate_write_);
    gate_read_ = gate_write_ = -1;
  }

  // The in-memory directory of the fixture emptied but for the screen
  // library.
  void WipeMemory() {
    for (const std::string& name : env.files.FileNames()) {
      if (name != "QUINTARA.SLB") env.files.Remove(name);
    }
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Read(const std::string& name) const {
    platform::PosixFileSystem fs;
    if (!fs.Exists(Path(name))) return std::string();
    return platform::ReadWholeFile(fs, Path(name), platform::Share::kNone);
  }
  void Write(const std::string& name, const std::string& bytes) const {
    platform::PosixFileSystem fs;
    platform::ReplaceWholeFile(fs, Path(name), bytes);
  }
  bool Has(const std::string& name) const { return std::filesystem::exists(Path(name)); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
    return names;
  }

  // Starts a node: a child process that sets up its door session, waits at
  // the gate with the others, runs `body` and reports the text it returns.
  void Start(const NodeSetup& setup, std::function<std::string()> body) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      close(gate_write_);
      _exit(RunNode(setup, body, fds[1]));
    }
    close(fds[1]);
    children_.push_back({pid, fds[0]});
  }

  // Opens the gate: every node started so far runs from now on.
  void Go() {
    close(gate_write_);
    gate_write_ = -1;
  }

  // Waits for every node (at most `seconds` in all; a node still running
  // then is killed and reported so).
  std::vector<NodeResult> Finish(double seconds = 60) {
    if (gate_write_ >= 0) Go();
    std::vector<NodeResult> results;
    double left = seconds * 1000;
    for (auto& [pid, fd] : children_) {
      NodeResult r;
      int status = 0;
      for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (left <= 0) {
          kill(pid, SIGKILL);
          waitpid(pid, &status, 0);
          break;
        }
        // Waiting for another process to finish.
        poll(nullptr, 0, 10);
        left -= 10;
      }
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      char buffer[4096];
      ssize_t n;
      while ((n = read(fd, buffer, sizeof buffer)) > 0) r.text.append(buffer, static_cast<size_t>(n));
      close(fd);
      results.push_back(r);
    }
    children_.clear();
    return results;
  }

  // The failure report, which no race may produce.
  void ExpectNoFailureReport() { EXPECT_FALSE(Has("QUINTARA.ERR")) << Read("QUINTARA.ERR"); }

  std::string dir_;

 private:
  int RunNode(const NodeSetup& setup, const std::function<std::string()>& body, int resultFd) {
    if (chdir(dir_.c_str()) != 0) return 100;
    platform::FakeEnv node;
    platform::PosixFileSystem real(setup.lockRetryMs);
    std::unique_ptr<platform::FileSystem> own;
    node.env.files = setup.files ? setup.files(real) : &real;
    node.clock.Set(setup.date, setup.seconds);
    node.waiter.on_wait = setup.onWait ? setup.onWait : [](double s) { poll(nullptr, 0, static_cast<int>(s * 20)); };
    // A visit to 23:00.
    StartTestSession({.remote = false,
                      .minutes = (23 * 3600 - static_cast<int>(node.clock.SecondsSinceMidnight())) / 60,
                      .user = setup.user,
                      .node = setup.node,
                      .multiNode = true});
    Session.Config.LogMode = "LOG";
    Session.LogInLine = "IN: " + setup.user + " 09:00 " + setup.date + " Local Color";
    League.Settings.HandsPerDay = 3;
    char go;
    while (read(gate_read_, &go, 1) > 0) {
    }
    std::string text;
    int status = 0;
    try {
      text = body();
    } catch (const platform::ProgramExit&) {
      text = "ended";
      status = 3;
    } catch (const std::exception& e) {
      text = e.what();
      status = 4;
    }
    for (size_t at = 0; at < text.size();) {
      ssize_t n = write(resultFd, text.data() + at, text.size() - at);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    return status;
  }

  int gate_read_ = -1, gate_write_ = -1;
  std::vector<std::pair<pid_t, int>> children_;
};

// One byte from a node's pipe, waiting at most `seconds` for it.
bool ReadOne(int fd, double seconds = 10) {
  pollfd p = {fd, POLLIN, 0};
  char byte;
  return poll(&p, 1, static_cast<int>(seconds * 1000)) == 1 && read(fd, &byte, 1) == 1;
}

std::string RollOverName(RollOverKind kind) {
  switch (kind) {
    case RollOverKind::kFirstRun:
      return "first run";
    case RollOverKind::kNewDay:
      return "new day";
    case RollOverKind::kNewMonth:
      return "new month";
    default:
      return "none";
  }
}

// June with three players; ALICE (record 2) won two days.
void PutJune(const std::function<void(const std::string&, const std::string&)>& put) {
  ChampRec champs = Champs(30, "06-01-2026");
  for (int day : {3, 11}) {
    champs.DayChampRecNo[day] = 2;
    champs.DayChampName[day] = "ALICE";
    champs.DayChampScore[day] = Points(60);
  }
  put("QUINTARA.CHP", EncodeChamps(champs));
  put("QUINTARA.DAT", PlayerFile({Player("BOB", 9000, {{5, 9000}}), Player("ALICE", 120, {{3, 60}, {11, 60}}),
                                  Player("CAROL", 7, {{2, 7}})}));
  put("QUINTARA.HND", std::string(kHandsRecordSize * 30, '\0'));
}

// Sixteen first visits of a new day (or of the first day, or of a new
// month) start at the same moment: one node does the roll-over, every
// other finds it done, and all deal from the same hands.
TEST_F(MultiNode, SixteenFirstVisitsRollOverOnce) {
  struct Case {
    RollOverKind kind;
    std::string date;
  } cases[] = {
      {RollOverKind::kFirstRun, "06-15-2026"},
      {RollOverKind::kNewDay, "06-16-2026"},
      {RollOverKind::kNewMonth, "07-01-2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(RollOverName(c.kind));
    TearDown();
    SetUp();
    // The league as one node alone leaves it, for comparison.
    WipeMemory();
    env.clock.Set(c.date, 9 * 3600.0);
    auto putBoth = [&](const std::string& name, const std::string& bytes) {
      env.files.Put(name, bytes);
      Write(name, bytes);
    };
    if (c.kind == RollOverKind::kNewDay) {
      putBoth("QUINTARA.CHP", EncodeChamps(Champs(15, "06-01-2026")));
      putBoth("QUINTARA.HND", std::string(kHandsRecordSize * 30, '\0'));
    } else if (c.kind == RollOverKind::kNewMonth) {
      PutJune(putBoth);
    }
    Session.MultiNodeOn = true;
    DailyMaintenance();
    ASSERT_EQ(League.RollOver, c.kind);
    const std::string champs = env.files.Get("QUINTARA.CHP");
    const std::string summary = env.files.Get("QUINTARA.RES");

    for (int n = 1; n <= 16; ++n) {
      NodeSetup setup;
      setup.date = c.date;
      setup.node = std::to_string(n);
      Start(setup, [] {
        DailyMaintenance();
        std::string hands = platform::ReadWholeFile(*platform::env().files, "QUINTARA.HND", platform::Share::kShared);
        return RollOverName(League.RollOver) + "|" + std::to_string(std::hash<std::string>()(hands));
      });
    }
    std::vector<NodeResult> results = Finish();
    std::map<std::string, int> kinds;
    std::set<std::string> hands;
    for (const NodeResult& r : results) {
      EXPECT_EQ(r.status, 0) << r.text;
      size_t bar = r.text.find('|');
      ASSERT_NE(bar, std::string::npos) << r.text;
      ++kinds[r.text.substr(0, bar)];
      hands.insert(r.text.substr(bar + 1));
    }
    EXPECT_EQ(kinds[RollOverName(c.kind)], 1);
    EXPECT_EQ(kinds["none"], 15);
    ASSERT_EQ(hands.size(), 1u);
    EXPECT_EQ(*hands.begin(), std::to_string(std::hash<std::string>()(Read("QUINTARA.HND"))));
    EXPECT_EQ(Read("QUINTARA.CHP"), champs);
    EXPECT_EQ(Read("QUINTARA.RES"), summary);
    EXPECT_FALSE(Has("QUINTARA.DAT"));
    EXPECT_FALSE(Has("QUINTARA.CLP"));
    EXPECT_FALSE(Has("QUINTARA.CLM"));
    ExpectNoFailureReport();
  }
}

// Sixteen nodes open their callers' first day at once and save several
// times: twelve players, four of them on two nodes at once. One record per
// player, whole records only.
TEST_F(MultiNode, NewPlayersAppendingAtOnce) {
  Write("QUINTARA.CHP", EncodeChamps(Champs(1, "07-01-2026")));
  Write("QUINTARA.HND", std::string(kHandsRecordSize * 31, '\0'));
  for (int n = 1; n <= 16; ++n) {
    NodeSetup setup;
    setup.date = "07-01-2026";
    setup.node = std::to_string(n);
    setup.user = "PLAYER " + std::to_string((n - 1) % 12 + 1);
    Start(setup, [] {
      DailyMaintenance();
      FindPlayer();
      OpenPlayerDay();
      for (int hand = 1; hand <= 5; ++hand) {
        League.Player.DayScore[1] += Points(10);
        League.Player.MonthScore += Points(10);
        SavePlayer();
      }
      return std::to_string(League.PlayerRecNo);
    });
  }
  std::vector<NodeResult> results = Finish();
  for (const NodeResult& r : results) EXPECT_EQ(r.status, 0) << r.text;
  std::string bytes = Read("QUINTARA.DAT");
  ASSERT_EQ(bytes.size() % kPlayerRecSize, 0u);
  std::map<std::string, int> names;
  for (size_t at = 0; at < bytes.size(); at += kPlayerRecSize) {
    PlayerRec p = DecodePlayer(std::string_view(bytes).substr(at, kPlayerRecSize));
    ++names[PlayerKey(p.PlayerName)];
    EXPECT_EQ(p.DayScore[1], p.MonthScore) << p.PlayerName;
    // A player on two nodes at once: the later node may have started from
    // the earlier one's record.
    int number = std::stoi(p.PlayerName.substr(7));
    if (number <= 4) {
      EXPECT_GE(p.MonthScore, Points(50)) << p.PlayerName;
      EXPECT_LE(p.MonthScore, Points(100)) << p.PlayerName;
    } else {
      EXPECT_EQ(p.MonthScore, Points(50)) << p.PlayerName;
    }
  }
  EXPECT_EQ(names.size(), 12u);
  for (const auto& [name, count] : names) EXPECT_EQ(count, 1) << name;
  ExpectNoFailureReport();
}

// Sixteen callers quit at once: the day's and the all-time champion are
// the ones any serial order of their updates gives.
TEST_F(MultiNode, ChampionsAfterSixteenQuitAtOnce) {
  struct Case {
    const char* what;
    std::vector<int64_t> dayPoints;  // of records 1 to 16
    int champRecNo;
    std::string champName;
  } cases[] = {
      {"one best", {5, 90, 17, 300, 44, 12, 8, 299, 1, 2, 3, 4, 6, 7, 9, 10}, 4, "PLAYER 4"},
      {"a tie at the top", {5, 300, 17, 300, 44, 12, 8, 299, 1, 2, 3, 4, 6, 7, 9, 10}, 0, "Player's Tied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::vector<PlayerRec> players;
    for (int n = 1; n <= 16; ++n) {
      int64_t day = c.dayPoints[static_cast<size_t>(n - 1)];
      players.push_back(Player("PLAYER " + std::to_string(n), day * 10, {{1, day}}));
    }
    Write("QUINTARA.CHP", EncodeChamps(Champs(1, "07-01-2026")));
    Write("QUINTARA.HND", std::string(kHandsRecordSize * 31, '\0'));
    Write("QUINTARA.DAT", PlayerFile(players));
    for (int n = 1; n <= 16; ++n) {
      NodeSetup setup;
      setup.date = "07-01-2026";
      setup.node = std::to_string(n);
      setup.user = "PLAYER " + std::to_string(n);
      Start(setup, [] {
        DailyMaintenance();
        FindPlayer();
        SavePlayer();
        UpdateChamps();
        return std::string();
      });
    }
    std::vector<NodeResult> results = Finish();
    for (const NodeResult& r : results) EXPECT_EQ(r.status, 0) << r.text;
    ChampRec after = DecodeChamps(Read("QUINTARA.CHP"));
    EXPECT_EQ(after.DayChampRecNo[1], c.champRecNo);
    EXPECT_EQ(after.DayChampName[1], Field(c.champName, 30));
    EXPECT_EQ(after.DayChampScore[1], Points(300));
    // The best month (ten times the best day) is the all-time record.
    EXPECT_EQ(after.AllTimeScore, 3000);
    ExpectNoFailureReport();
  }
}

// Sixteen nodes log twenty visits each and write a failure report each:
// every visit's three lines and every report's two lines whole and
// together, none lost.
TEST_F(MultiNode, LogAndFailureReportFromSixteenNodes) {
  for (int n = 1; n <= 16; ++n) {
    NodeSetup setup;
    setup.user = "NODE" + std::to_string(n);
    Start(setup, [] {
      for (int visit = 0; visit < 20; ++visit) UserLogOff(ExitReason::kNormalExit);
      try {
        ErrorReport(53);
      } catch (const platform::ProgramExit&) {
      }
      return std::string();
    });
  }
  std::vector<NodeResult> results = Finish();
  for (const NodeResult& r : results) EXPECT_EQ(r.status, 0) << r.text;

  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) {
        out.push_back(text.substr(at) + "<no line end>");
        break;
      }
      out.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return out;
  };
  std::vector<std::string> log = lines(Read("QUINTARA.LOG"));
  ASSERT_EQ(log.size(), 16u * 20 * 3);
  std::map<std::string, int> visits;
  for (size_t i = 0; i < log.size(); i += 3) {
    EXPECT_EQ(log[i], std::string(58, '=')) << i;
    ASSERT_EQ(log[i + 1].rfind("IN: NODE", 0), 0u) << log[i + 1];
    EXPECT_EQ(log[i + 2], "OUT: 09:00 Normal Exit") << i;
    ++visits[log[i + 1]];
  }
  EXPECT_EQ(visits.size(), 16u);
  for (const auto& [line, count] : visits) EXPECT_EQ(count, 20) << line;

  std::vector<std::string> report = lines(Read("QUINTARA.ERR"));
  ASSERT_EQ(report.size(), 16u * 2);
  for (size_t i = 0; i < report.size(); i += 2) {
    EXPECT_EQ(report[i].rfind("Quintarra ERROR 53 on 07-01-2026 at 09:0", 0), 0u) << report[i];
    EXPECT_EQ(report[i + 1], "Last Precedure Was: UserLogOff") << i;
  }
}

// The day's reset of the who-is-online file, made again and again while
// eight visits hold the file open and keep writing their slots: no reset
// and no slot write fails, and every visit's last write stands.
TEST_F(MultiNode, WhoIsOnlineResetWhileVisitsHoldTheFile) {
  for (int n = 1; n <= 8; ++n) {
    NodeSetup setup;
    setup.node = std::to_string(n);
    setup.user = "CALLER " + std::to_string(n);
    Start(setup, [n] {
      League.Player = Player(Session.UserName, 0, {{1, 0}});
      OnLineLogIn(League.Player, League.Online);
      for (int i = 1; i <= 300; ++i) {
        League.Player.DayScore[1] = Points(i * n);
        OnLineUpDate(League.Player, League.Online);
      }
      OnLineLogOut(League.Player, League.Online);
      return std::string();
    });
  }
  for (int r = 0; r < 2; ++r) {
    NodeSetup setup;
    setup.node = "9";
    Start(setup, [] {
      for (int i = 0; i < 100; ++i) OnLineCreate(League.Player, League.Online);
      return std::string();
    });
  }
  std::vector<NodeResult> results = Finish();
  for (const NodeResult& r : results) EXPECT_EQ(r.status, 0) << r.text;
  ExpectNoFailureReport();
  std::string bytes = Read("QUINTARA.OLN");
  ASSERT_EQ(bytes.size(), 255u * kOnlineRecSize);
  // A slot shows the visit's last write, or is empty when a reset came
  // after it; a reset never leaves a half-written slot.
  for (int n = 1; n <= 8; ++n) {
    OnlineRec slot = DecodeOnline(bytes.substr((n - 1) * kOnlineRecSize, kOnlineRecSize));
    if (slot.OnlineStatus == 0) {
      EXPECT_EQ(slot.PlayerName, std::string(30, ' ')) << n;
      EXPECT_EQ(slot.TodayScore, 0) << n;
    } else {
      EXPECT_EQ(slot.OnlineStatus, 2) << n;
      EXPECT_EQ(slot.PlayerName, Field("CALLER " + std::to_string(n), 30)) << n;
      EXPECT_EQ(slot.TodayScore, Points(300 * n)) << n;
    }
  }
  // Once no reset runs, a visit's log-out lands in the file it kept open.
  NodeSetup setup;
  setup.node = "4";
  setup.user = "LATE";
  Start(setup, [] {
    League.Player = Player("LATE", 0, {{1, 5}});
    OnLineLogIn(League.Player, League.Online);
    OnLineCreate(League.Player, League.Online);
    OnLineLogOut(League.Player, League.Online);
    return std::string();
  });
  Finish();
  OnlineRec late = DecodeOnline(Read("QUINTARA.OLN").substr(3 * kOnlineRecSize, kOnlineRecSize));
  EXPECT_EQ(late.OnlineStatus, 2);
  EXPECT_EQ(late.TodayScore, Points(5));
}

// Sixteen nodes rewrite the same whole files at once, again and again (as
// they write the bulletins at the end of their visits): no rewrite fails,
// and each file is always one node's whole content, never a mix.
TEST_F(MultiNode, WholeFilesRewrittenBySixteenNodesAtOnce) {
  Write("QUINTARA.CHP", EncodeChamps(Champs(1, "07-01-2026")));
  Write("QUINTARA.DAT", PlayerFile({Player("ALICE", 10, {{1, 10}}), Player("BOB", 20, {{1, 20}})}));
  for (int n = 1; n <= 16; ++n) {
    NodeSetup setup;
    setup.node = std::to_string(n);
    Start(setup, [n] {
      Session.Config.AnsiBulletinPath = "BULLETIN.ANS";
      Session.Config.AsciiBulletinPath = "BULLETIN.ASC";
      platform::FileSystem& files = *platform::env().files;
      const std::string mine(20000 + n, static_cast<char>('A' + n));
      for (int i = 0; i < 40; ++i) {
        Guarded([&] { platform::ReplaceWholeFile(files, "SHARED.TXT", mine); });
        if (i % 4 == 0) WriteBulletin(League.Player, League.Champs);
      }
      return std::string();
    });
  }
  std::vector<NodeResult> results = Finish();
  for (const NodeResult& r : results) EXPECT_EQ(r.status, 0) << r.text;
  ExpectNoFailureReport();
  std::string shared = Read("SHARED.TXT");
  ASSERT_GT(shared.size(), 20000u);
  int n = static_cast<int>(shared.size()) - 20000;
  EXPECT_EQ(shared, std::string(20000 + n, static_cast<char>('A' + n)));
  // The bulletins: what one node alone writes from the same league.
  env.files.Put("QUINTARA.CHP", Read("QUINTARA.CHP"));
  env.files.Put("QUINTARA.DAT", Read("QUINTARA.DAT"));
  env.clock.Set("07-01-2026", 9 * 3600.0);
  Session.Config.AnsiBulletinPath = "BULLETIN.ANS";
  Session.Config.AsciiBulletinPath = "BULLETIN.ASC";
  WriteBulletin(League.Player, League.Champs);
  EXPECT_EQ(Read("BULLETIN.ANS"), env.files.Get("BULLETIN.ANS"));
  EXPECT_EQ(Read("BULLETIN.ASC"), env.files.Get("BULLETIN.ASC"));
  for (const std::string& name : Names()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

// A node that finds the champions file held waits a second at a time: the
// holder lets go after `holdWaits` of those waits. Up to 25 waits the update
// goes through without a report; the 26th refusal is the failure report.
TEST_F(MultiNode, TheSharingRetryWaitsForAnotherNodesLock) {
  struct Case {
    int holdWaits;
    bool reported;
  } cases[] = {{3, false}, {25, false}, {26, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holdWaits);
    TearDown();
    SetUp();
    Write("QUINTARA.CHP", EncodeChamps(Champs(1, "07-01-2026")));
    Write("QUINTARA.DAT", PlayerFile({Player("ALICE", 10, {{1, 10}})}));
    int toHolder[2], fromHolder[2], waits[2], goOn[2];
    ASSERT_EQ(pipe(toHolder), 0);
    ASSERT_EQ(pipe(fromHolder), 0);
    ASSERT_EQ(pipe(waits), 0);
    ASSERT_EQ(pipe(goOn), 0);
    // The holder: the champions file held exclusively until told.
    Start(NodeSetup{}, [&] {
      auto held = platform::env().files->Open("QUINTARA.CHP", platform::Access::kReadWrite, platform::Share::kExclusive);
      char byte = 'h';
      (void)!write(fromHolder[1], &byte, 1);
      (void)!read(toHolder[0], &byte, 1);
      held.reset();
      (void)!write(fromHolder[1], &byte, 1);
      return std::string();
    });
    Go();
    ASSERT_TRUE(ReadOne(fromHolder[0]));
    // The waiting node: each pause of ErrorTrap is reported and lasts until
    // the test says so.
    NodeSetup waiting;
    waiting.lockRetryMs = 5;
    waiting.onWait = [&](double) {
      char w = 'w';
      (void)!write(waits[1], &w, 1);
      (void)!read(goOn[0], &w, 1);
    };
    SetUpGate();
    Start(waiting, [] {
      League.Today = League.PlayDay = 1;
      League.PlayerRecNo = 1;
      League.Player = Player("ALICE", 10, {{1, 10}});
      UpdateChamps();
      return std::to_string(Session.ShareRetries);
    });
    Go();
    // The children's ends: a node that ends early is seen, not waited for.
    for (int fd : {toHolder[0], fromHolder[1], waits[1], goOn[0]}) close(fd);
    char byte = 'g';
    for (int w = 1; w <= c.holdWaits; ++w) {
      ASSERT_TRUE(ReadOne(waits[0])) << "wait " << w;
      if (w == c.holdWaits) {
        (void)!write(toHolder[1], &byte, 1);
        ASSERT_TRUE(ReadOne(fromHolder[0]));
      }
      (void)!write(goOn[1], &byte, 1);
    }
    // No wait beyond those.
    EXPECT_FALSE(ReadOne(waits[0], 0.5));
    for (int fd : {toHolder[1], fromHolder[0], goOn[1]}) close(fd);
    std::vector<NodeResult> results = Finish();
    close(waits[0]);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].status, 0);
    if (c.reported) {
      EXPECT_EQ(results[1].text, "ended");
      EXPECT_EQ(Read("QUINTARA.ERR").rfind("Quintarra ERROR 70 on 07-01-2026 at ", 0), 0u) << Read("QUINTARA.ERR");
      EXPECT_EQ(DecodeChamps(Read("QUINTARA.CHP")).DayChampRecNo[1], 0);
    } else {
      EXPECT_EQ(results[1].status, 0);
      EXPECT_EQ(results[1].text, "0");  // the count starts again after the update
      ExpectNoFailureReport();
      EXPECT_EQ(DecodeChamps(Read("QUINTARA.CHP")).DayChampRecNo[1], 1);
    }
  }
}

// A door killed (SIGKILL) just before each write of the month's close in
// turn; the next start leaves the league as a close without a kill does.
TEST_F(MultiNode, MonthCloseKilledAtEveryWrite) {
  // The close as one node makes it without a kill.
  env.clock.Set("07-01-2026", 9 * 3600.0);
  PutJune([&](const std::string& name, const std::string& bytes) { env.files.Put(name, bytes); });
  Session.MultiNodeOn = true;
  DailyMaintenance();
  const std::string champs = env.files.Get("QUINTARA.CHP");
  const std::string summary = env.files.Get("QUINTARA.RES");

  int kills = 0;
  for (int n = 1; n < 100; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n));
    TearDown();
    SetUp();
    PutJune([&](const std::string& name, const std::string& bytes) { Write(name, bytes); });
    std::unique_ptr<KillingFileSystem> killing;
    NodeSetup setup;
    setup.files = [&](platform::FileSystem& real) {
      killing = std::make_unique<KillingFileSystem>(real, n);
      return killing.get();
    };
    Start(setup, [] {
      DailyMaintenance();
      return std::string();
    });
    std::vector<NodeResult> first = Finish();
    if (first[0].status == 0) break;  // the close needs fewer writes
    ASSERT_EQ(first[0].status, 128 + SIGKILL) << first[0].text;
    ++kills;
    for (const std::string& name : Names()) {
      if (name.find(".tmp") != std::string::npos) continue;  // a temporary the kill left
      size_t record = name == "QUINTARA.CHP" ? kChampRecSize
                      : name == "QUINTARA.RES" ? kSummaryRecSize
                      : name == "QUINTARA.OLN" ? kOnlineRecSize * 255
                      : name == "QUINTARA.HND" ? kHandsRecordSize
                      : (name == "QUINTARA.DAT" || name == "QUINTARA.CLP") ? kPlayerRecSize
                                                                           : 1;
      EXPECT_EQ(Read(name).size() % record, 0u) << name;
    }

    NodeSetup next;
    next.seconds = 9 * 3600.0 + 60;
    Start(next, [] {
      DailyMaintenance();
      return RollOverName(League.RollOver);
    });
    std::vector<NodeResult> second = Finish();
    ASSERT_EQ(second[0].status, 0) << second[0].text;
    EXPECT_EQ(Read("QUINTARA.CHP"), champs);
    EXPECT_EQ(Read("QUINTARA.RES"), summary);
    EXPECT_FALSE(Has("QUINTARA.DAT"));
    EXPECT_FALSE(Has("QUINTARA.CLP"));
    EXPECT_FALSE(Has("QUINTARA.CLM"));
    EXPECT_EQ(Read("QUINTARA.HND").size(), kHandsRecordSize * 31);
    EXPECT_EQ(Read("QUINTARA.OLN").size(), kOnlineRecSize * 255);
    for (const std::string& name : Names()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    ExpectNoFailureReport();
  }
  EXPECT_GT(kills, 5);
}

}  // namespace
}  // namespace league_test
