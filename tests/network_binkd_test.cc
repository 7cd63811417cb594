// The league across BBSes over real binkd daemons on 127.0.0.1: a hub and
// two members, each with its game directory, binkd configuration and port,
// the session passwords of their links, the polls started by the test and
// zv_net run as cron or binkd's exec would run it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "formats/champ_file.h"
#include "formats/player_file.h"
#include "formats/test_league_files.h"
#include "net/net_fixture.h"
#include "net/net_spool.h"
#include "net/net_standings.h"
#include "net/network.h"
#include "tests/binkd_network.h"
#include "tests/caller_harness.h"

#include <sys/stat.h>

namespace {

using e2e::BinkdNetwork;
using e2e::ReadFile;
using e2e::WriteFile;
using net_test::Player;
using ::testing::HasSubstr;

#define SKIP_WITHOUT_BINKD()                                                                                  \
  if (e2e::BinkdProgram().empty()) {                                                                         \
    GTEST_SKIP() << "binkd is not installed (Debian package binkd; tools/setup-machine.sh installs it): the " \
                    "network's end-to-end test needs it";                                                    \
  }

// A member's league in June as the door leaves it once its month began on
// the network's hands: the champions record, the players, the hands and
// the month's mark.
void JuneLeague(const e2e::NetBoard& b, const std::vector<PlayerRec>& players) {
  WriteFile(b.GameFile("QUINTARA.CHP"), EncodeChamps(Champs(20)));
  WriteFile(b.GameFile("QUINTARA.DAT"), PlayerFile(players));
  std::string hands = ReadFile(b.GameFile("network/hands/2026-06.hnd"));
  WriteFile(b.GameFile("QUINTARA.HND"), hands);
  WriteFile(b.GameFile("network/month"), "2026-06 network " + HandsDigest(hands) + "\r\n");
}

std::vector<std::string> Rows(const std::string& table) {
  std::string error;
  std::optional<NetStandings> s = DecodeStandings(table, error);
  EXPECT_TRUE(s) << error;
  std::vector<std::string> rows;
  if (!s) return rows;
  for (const NetRow& r : s->rows) rows.push_back(r.name + " @ " + s->BoardName(r.board) + " " + std::to_string(r.score));
  return rows;
}

// The member's part of the network table is the hub's table, made for the
// member.
bool SameTable(const e2e::NetBoard& member, const e2e::NetBoard& hub) {
  std::string error;
  std::optional<NetStandings> part = DecodeStandings(ReadFile(member.GameFile("QUINTARA.NST")), error);
  std::optional<NetStandings> whole = DecodeStandings(ReadFile(hub.GameFile("QUINTARA.NST")), error);
  if (!part || !whole || part->forBoard != ParseFtnAddress(member.address)) return false;
  part->forBoard = whole->forBoard;
  return *part == *whole;
}

const char kJune20[] = "2026-06-20 12:00:00";

// Waits up to 20 seconds for `done`: the hub's exec runs after a session on
// the hub's side, which the member's poll does not wait for.
template <class Done>
bool Eventually(Done&& done) {
  for (double until = e2e::Now() + 20; !done();) {
    if (e2e::Now() > until) return false;
    poll(nullptr, 0, 50);
  }
  return true;
}

TEST(NetworkOverBinkd, HandsAndScoresGoRoundAndTheTableIsTheMerge) {
  SKIP_WITHOUT_BINKD();
  BinkdNetwork net;
  ASSERT_TRUE(net.StartDaemons(kJune20)) << ReadFile(net["hub"].root + "/binkd.log");

  // The hub (cron) shuffles June's and July's hands and attaches them; each
  // member's poll brings them, and its binkd's exec tosses them.
  e2e::Ran sent = net.ZvNet("hub", "send");
  ASSERT_EQ(sent.status, 0) << sent.output;
  EXPECT_THAT(sent.output, HasSubstr("sent hands"));
  for (const char* m : {"two", "three"}) {
    e2e::Ran poll = net.Poll(m);
    ASSERT_EQ(poll.status, 0) << poll.output << ReadFile(net[m].root + "/binkd.log");
    for (const char* month : {"2026-06", "2026-07"}) {
      std::string hands = ReadFile(net[m].GameFile("network/hands/" + std::string(month) + ".hnd"));
      EXPECT_EQ(hands, ReadFile(net["hub"].GameFile("network/hands/" + std::string(month) + ".hnd")))
          << m << " " << month << ReadFile(net[m].GameFile("network/log")) << ReadFile(net[m].root + "/binkd.log");
      EXPECT_FALSE(hands.empty());
    }
    EXPECT_TRUE(std::filesystem::is_empty(net[m].Inbound())) << m;
  }

  JuneLeague(net["two"], {Player("ANN", 500, 3, 4), Player("BOB", 900, 4, 7)});
  JuneLeague(net["three"], {Player("CAT", 700, 2, 2), Player("ANN", 800, 5, 9)});
  for (const char* m : {"two", "three"}) {
    e2e::Ran r = net.ZvNet(m, "send");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("sent scores"));
    ASSERT_EQ(net.Poll(m).status, 0);
  }
  // The hub's binkd ran zv_net after each session: both sheets merged, the
  // table attached for the members.
  auto merged = [&] {
    return ReadFile(net["hub"].GameFile("network/log")).find("4 players on 2 boards") != std::string::npos &&
           std::filesystem::is_empty(net["hub"].Inbound());
  };
  ASSERT_TRUE(Eventually(merged)) << ReadFile(net["hub"].GameFile("network/log"));
  for (const char* m : {"two", "three"}) {
    ASSERT_TRUE(Eventually([&] {
      net.Poll(m);
      return SameTable(net[m], net["hub"]);
    })) << m << ReadFile(net[m].GameFile("network/log"));
  }
  EXPECT_EQ(Rows(ReadFile(net["two"].GameFile("QUINTARA.NST"))),
            (std::vector<std::string>{"BOB @ The Crystal Cave 900", "ANN @ Night Owl BBS 800", "CAT @ Night Owl BBS 700",
                                      "ANN @ The Crystal Cave 500"}));

  // Faults over the real mailer. A packet changed on the way (a member's
  // sheet with a score raised after it was made) is set aside.
  JuneLeague(net["two"], {Player("ANN", 600, 4, 5), Player("BOB", 900, 4, 7)});
  ASSERT_EQ(net.ZvNet("two", "send").status, 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(net["two"].GameFile("network/out"))) {
    if (!entry.is_regular_file()) continue;
    std::string bytes = ReadFile(entry.path());
    size_t at = bytes.find("Player: 600");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 11, "Player: 999");
    WriteFile(entry.path(), bytes);
  }
  const std::string table = ReadFile(net["hub"].GameFile("QUINTARA.NST"));
  ASSERT_EQ(net.Poll("two").status, 0);
  ASSERT_TRUE(Eventually([&] {
    return ReadFile(net["hub"].GameFile("network/log")).find("its checksum does not hold") != std::string::npos;
  })) << ReadFile(net["hub"].GameFile("network/log"));
  EXPECT_EQ(ReadFile(net["hub"].GameFile("QUINTARA.NST")), table);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(net["hub"].GameFile("network/bad")), {}), 1);

  // A board the hub has no link with calls it: binkd takes the session as
  // an unsecure one and puts its files in the unsecure inbound, which the
  // network never reads; a caller giving a member's address without its
  // password gets no session at all.
  e2e::NetBoard rogue = net["two"];
  rogue.address = "1:1/9";
  rogue.root = net.root() + "/rogue";
  std::filesystem::create_directories(rogue.Outbound());
  for (const char* dir : {"in", "insecure", "tmp"}) std::filesystem::create_directories(rogue.root + "/" + dir);
  std::string config = net.BinkdConfig(net["two"]);
  auto swap = [&](const std::string& from, const std::string& to) {
    for (size_t at; (at = config.find(from)) != std::string::npos;) config.replace(at, from.size(), to);
  };
  swap(net["two"].root, rogue.root);
  swap("address 1:1/2@qnet", "address 1:1/9@qnet");
  swap("listen 127.0.0.1:" + std::to_string(net["two"].port), "listen 127.0.0.1:" + std::to_string(e2e::FreePorts(1)[0]));
  WriteFile(rogue.Config(), config);
  WriteFile(rogue.root + "/qs_2026-06_rogue.qnp", "Player: 99999\tFAKE\r\n");
  WriteFile(rogue.Outbound() + "/00010001.flo", "^" + rogue.root + "/qs_2026-06_rogue.qnp\n");
  e2e::Ran call =
      e2e::Run({e2e::BinkdProgram(), "-p", "-P", "1:1/1@qnet", rogue.Config()}, rogue.root, rogue.root + "/poll.out");
  EXPECT_TRUE(std::filesystem::exists(net["hub"].Insecure() + "/qs_2026-06_rogue.qnp")) << call.output;
  swap("address 1:1/9@qnet", "address 1:1/2@qnet");
  swap(net.Password("two"), "wrong");
  WriteFile(rogue.Config(), config);
  WriteFile(rogue.root + "/qs_2026-06_rogue2.qnp", "x");
  WriteFile(rogue.Outbound() + "/00010001.flo", "^" + rogue.root + "/qs_2026-06_rogue2.qnp\n");
  e2e::Run({e2e::BinkdProgram(), "-p", "-P", "1:1/1@qnet", rogue.Config()}, rogue.root, rogue.root + "/poll.out", {}, 20);
  EXPECT_FALSE(std::filesystem::exists(net["hub"].Insecure() + "/qs_2026-06_rogue2.qnp"));
  EXPECT_FALSE(std::filesystem::exists(net["hub"].Inbound() + "/qs_2026-06_rogue2.qnp"));
  EXPECT_THAT(ReadFile(net["hub"].root + "/binkd.log"), HasSubstr("incorrect password"));
  e2e::Ran after = net.ZvNet("hub", "run");
  EXPECT_EQ(ReadFile(net["hub"].GameFile("QUINTARA.NST")), table) << after.output;
  EXPECT_TRUE(std::filesystem::exists(net["hub"].Insecure() + "/qs_2026-06_rogue.qnp"));

  // A member that lost its network state (a disk replaced, a backup from
  // before the month) is back in the table at its next exchange, and a copy
  // of one of its old packets arriving again is still refused.
  std::string oldSheet;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(net["hub"].GameFile("network/sheets"))) {
    if (entry.path().filename().string().find("1-1-2-0") != std::string::npos) oldSheet = ReadFile(entry.path());
  }
  ASSERT_FALSE(oldSheet.empty());
  std::filesystem::remove(net["two"].GameFile("network/state"));
  // And signs its sheet with another board's name: the hub keeps its own.
  std::string settings = ReadFile(net["two"].GameFile("QUINTARA.NET"));
  settings.replace(settings.find("The Crystal Cave"), 16, "Night Owl BBS");
  WriteFile(net["two"].GameFile("QUINTARA.NET"), settings);
  JuneLeague(net["two"], {Player("ANN", 700, 5, 6), Player("BOB", 900, 4, 7)});
  e2e::Ran again = net.ZvNet("two", "send");
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_THAT(again.output, HasSubstr("sent scores"));
  ASSERT_EQ(net.Poll("two").status, 0);
  auto hasAnn700 = [&] {
    std::string error;
    std::optional<NetStandings> s = DecodeStandings(ReadFile(net["hub"].GameFile("QUINTARA.NST")), error);
    if (!s) return false;
    for (const NetRow& r : s->rows) {
      if (r.name == "ANN" && r.score == 700) return s->BoardName(r.board) == "The Crystal Cave";
    }
    return false;
  };
  ASSERT_TRUE(Eventually(hasAnn700)) << ReadFile(net["hub"].GameFile("network/log"));
  EXPECT_THAT(ReadFile(net["hub"].GameFile("network/log")),
              HasSubstr("its sheet calls it \"Night Owl BBS\", the table \"The Crystal Cave\""));
  const std::string rejoined = ReadFile(net["hub"].GameFile("QUINTARA.NST"));
  WriteFile(net["hub"].Inbound() + "/qs_2026-06_1-1-2-0_1-1-1-0.qnp.1", oldSheet);
  e2e::Ran copy = net.ZvNet("hub", "run");
  EXPECT_THAT(copy.output, HasSubstr("came before (or a newer one did); removed")) << copy.output;
  EXPECT_THAT(copy.output, HasSubstr("sent notice")) << copy.output;
  EXPECT_EQ(ReadFile(net["hub"].GameFile("QUINTARA.NST")), rejoined);
  ASSERT_EQ(net.Poll("two").status, 0);
  ASSERT_TRUE(Eventually([&] {
    return ReadFile(net["two"].GameFile("network/log")).find("a copy or a late packet of this board's") != std::string::npos;
  })) << ReadFile(net["two"].GameFile("network/log"));
}


// zv_net as the sysop runs it, on what binkd's inbound may hold besides
// packets: a FIFO (never opened, so nothing hangs), a directory, links, a
// file whose name carries control codes. Everything the toss leaves unread
// is named in its report and in the status, and no control code of a name
// reaches the terminal. Help is no failure; a QUINTARA.NET that does not
// read is said by the status, naming its line.
TEST(NetworkTool, WhatTheInboundHoldsBesidesPacketsIsNamedAndNothingHangs) {
  BinkdNetwork net;
  e2e::NetBoard& hub = net["hub"];
  const std::string in = hub.Inbound();
  ASSERT_EQ(mkfifo((in + "/qs_fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(in + "/qs_dir");
  std::filesystem::create_symlink("/etc/passwd", in + "/qs_link");
  std::filesystem::create_symlink(in + "/nowhere", in + "/qt_dangling");
  const std::string evil = "qs_\x1b[2J\x1b]0;owned\x07";
  WriteFile(in + "/" + evil, "junk");
  WriteFile(in + "/mail.pkt", "another program's mail");

  e2e::Ran toss = net.ZvNet("hub", "toss");
  ASSERT_EQ(toss.status, 0) << toss.output;
  for (const char* line : {"left in the inbound: qs_dir is a directory",
                           "left in the inbound: qs_fifo is not a regular file (a FIFO, a socket or a device)",
                           "left in the inbound: qs_link is a symbolic link",
                           "left in the inbound: qt_dangling is a symbolic link",
                           "refused qs_ [2J ]0;owned : not a packet of this network's form (no header)"}) {
    EXPECT_THAT(toss.output, HasSubstr(line));
  }
  EXPECT_THAT(toss.output, ::testing::Not(HasSubstr("nothing arrived")));
  e2e::Ran status = net.ZvNet("hub", "status");
  ASSERT_EQ(status.status, 0) << status.output;
  EXPECT_THAT(status.output, HasSubstr("Left unread in binkd's inbound: qs_dir (a directory), qs_fifo (not a regular file "
                                       "(a FIFO, a socket or a device)), qs_link (a symbolic link), qt_dangling (a "
                                       "symbolic link)"));
  for (const std::string& text : {toss.output, status.output, ReadFile(hub.GameFile("network/log"))}) {
    EXPECT_EQ(text.find_first_of("\x1b\x07"), std::string::npos) << text;
  }
  EXPECT_TRUE(std::filesystem::exists(hub.GameFile("network/bad/qs_ [2J ]0;owned ")));
  EXPECT_TRUE(std::filesystem::is_fifo(in + "/qs_fifo"));
  EXPECT_TRUE(std::filesystem::exists(in + "/mail.pkt"));

  // Help on standard output, and no failure.
  e2e::Ran help = e2e::Run({"/bin/sh", "-c", "exec \"$0\" --help 2>/dev/null", e2e::BinDir() + "/zv_net"}, hub.root,
                           hub.root + "/help.out");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.output, HasSubstr("usage: zv_net [--dir GAMEDIR] toss|send|run|status"));
  e2e::Ran unknown = net.ZvNet("hub", "tos");
  EXPECT_EQ(unknown.status, 2);

  WriteFile(hub.GameFile("QUINTARA.NET"), "Network QNET\r\nRole boss\r\n");
  e2e::Ran broken = net.ZvNet("hub", "status");
  EXPECT_EQ(broken.status, 1);
  EXPECT_THAT(broken.output, HasSubstr("QUINTARA.NET line 2: the role is \"hub\" or \"member\", not \"boss\""));
}

// A visit of the real door in a board's game directory (the harness makes
// a directory of its own, which stands aside meanwhile).
class BoardVisit {
 public:
  BoardVisit(const e2e::NetBoard& board, const std::string& when, const std::string& name) {
    own_ = visit.dir.path;
    visit.dir.path = board.Game();
    visit.Begin(when, name);
  }
  ~BoardVisit() { visit.dir.path = own_; }
  BoardVisit(const BoardVisit&) = delete;
  BoardVisit& operator=(const BoardVisit&) = delete;

  // One hand with the same keys every time, then "quit for today", which
  // saves the record.
  void PlayAHandAndQuit() { e2e::PlayAHandAndQuit(visit); }
  // The same hand, then the standings before leaving: key 8 of that menu
  // shows the network standings, whose screen holds each of `shown`.
  void PlayAHandThenTheNetworkStandings(const std::vector<std::string>& shown) {
    e2e::PlayAHand(visit);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(visit.Answer("Y", "Network standings"));
    ASSERT_TRUE(visit.Answer("8", "Network Standings"));
    visit.caller->Settle(300);
    const std::string screen = visit.caller->ScreenText();
    for (const std::string& text : shown) EXPECT_THAT(screen, HasSubstr(text)) << screen;
    ASSERT_TRUE(visit.Answer(" ", "Done with the standings"));
    visit.caller->Send("1");
    ASSERT_EQ(visit.Ended(10), 0) << visit.caller->ScreenText();
  }
  void QuitAtTheMenu() { e2e::QuitAtTheMenu(visit); }

  e2e::Visit visit{e2e::Mode::kFossil};

 private:
  std::string own_;
};

// The players of a member's own player file as the network ranks them: name,
// board, whole points.
struct OwnRow {
  int64_t score;
  std::string text;
};
std::vector<OwnRow> OwnRows(const e2e::NetBoard& b) {
  std::vector<OwnRow> rows;
  std::string file = ReadFile(b.GameFile("QUINTARA.DAT"));
  for (size_t at = 0; at + kPlayerRecSize <= file.size(); at += kPlayerRecSize) {
    PlayerRec p = DecodePlayer(std::string_view(file).substr(at, kPlayerRecSize));
    std::string name = p.PlayerName.substr(0, p.PlayerName.find_last_not_of(' ') + 1);
    int64_t points = p.MonthScore / kScoreUnit;
    rows.push_back({points, name + " @ " + BinkdNetwork::BbsName(b.name) + " " + std::to_string(points)});
  }
  return rows;
}

// Visits on both members under the fake clock across a day and a month:
// each member's month deals the network's hands, the new day sends its
// sheet, the standings every member receives are the merge of both
// members' own player files, and the next month deals the hub's hands for
// it on both members too, with June's network champion beside the table.
TEST(NetworkOverBinkd, VisitsOnBothMembersAcrossADayAndAMonth) {
  SKIP_WITHOUT_BINKD();
  BinkdNetwork net;
  net.MakeGameDirectories();
  ASSERT_TRUE(net.StartDaemons("2026-06-29 09:00:00"));
  ASSERT_EQ(net.ZvNet("hub", "send").status, 0);
  for (const char* m : {"two", "three"}) ASSERT_EQ(net.Poll(m).status, 0);

  // June 29th: the first visit of each member's league plays a hand.
  {
    BoardVisit visit(net["two"], "2026-06-29 10:00:00", "Tessa Quill");
    visit.PlayAHandAndQuit();
  }
  {
    BoardVisit visit(net["three"], "2026-06-29 10:05:00", "Ada Wren");
    visit.PlayAHandAndQuit();
  }
  // The hub's own board plays the same hand.
  {
    BoardVisit visit(net["hub"], "2026-06-29 10:10:00", "Hal Hub");
    visit.PlayAHandAndQuit();
  }
  if (HasFatalFailure()) return;
  const std::string june = ReadFile(net["hub"].GameFile("network/hands/2026-06.hnd"));
  ASSERT_EQ(june.size(), 30u * 1166);
  for (const char* m : {"two", "three"}) {
    EXPECT_EQ(ReadFile(net[m].GameFile("QUINTARA.HND")), june) << m;
    EXPECT_FALSE(std::filesystem::exists(net[m].GameFile("QUINTARA.ERR"))) << ReadFile(net[m].GameFile("QUINTARA.ERR"));
  }

  // June 30th: each member's new day sends its month so far.
  net.SetClock("2026-06-30 09:00:00");
  {
    BoardVisit visit(net["two"], "2026-06-30 10:00:00", "Ada Wren");
    visit.QuitAtTheMenu();
  }
  {
    BoardVisit visit(net["three"], "2026-06-30 10:05:00", "Tessa Quill");
    visit.QuitAtTheMenu();
  }
  if (HasFatalFailure()) return;
  for (const char* m : {"two", "three"}) {
    EXPECT_THAT(ReadFile(net[m].GameFile("network/log")), HasSubstr("sent scores")) << m;
    ASSERT_EQ(net.Poll(m).status, 0);
  }
  // The hub's run after each session merges its own players' sheet too.
  ASSERT_TRUE(Eventually([&] {
    return ReadFile(net["hub"].GameFile("network/log")).find("3 players on 3 boards") != std::string::npos;
  })) << ReadFile(net["hub"].GameFile("network/log"));
  for (const char* m : {"two", "three"}) {
    ASSERT_TRUE(Eventually([&] {
      net.Poll(m);
      return SameTable(net[m], net["hub"]) &&
             ReadFile(net[m].GameFile("QUINTARA.NST")).find("Players: 3\t3") != std::string::npos;
    })) << m << ReadFile(net[m].GameFile("network/log"));
  }
  std::vector<OwnRow> own = OwnRows(net["hub"]);
  for (const char* m : {"two", "three"}) {
    for (const OwnRow& r : OwnRows(net[m])) own.push_back(r);
  }
  std::stable_sort(own.begin(), own.end(), [](const OwnRow& a, const OwnRow& b) { return a.score > b.score; });
  std::vector<std::string> expected;
  for (const OwnRow& r : own) expected.push_back(r.text);
  ASSERT_EQ(expected.size(), 3u);
  // The same scripted hand on the same deals: the same score on every board,
  // ranked in the hub's order of the boards (the hub, then its members).
  EXPECT_GT(own[0].score, 0);
  EXPECT_EQ(own[0].score, own[2].score);
  EXPECT_THAT(expected[0], HasSubstr("@ Quintarra Central"));
  for (const char* m : {"hub", "two", "three"}) EXPECT_EQ(Rows(ReadFile(net[m].GameFile("QUINTARA.NST"))), expected) << m;

  // On a tie the first of the table, the hub's player, is June's champion.
  const std::string juneChampion = expected[0];

  // July 1st: each member's month closes (its final June sheet goes to the
  // hub) and July deals the hub's hands for July.
  net.SetClock("2026-07-01 09:00:00");
  {
    BoardVisit visit(net["two"], "2026-07-01 10:00:00", "Ada Wren");
    visit.QuitAtTheMenu();
  }
  {
    BoardVisit visit(net["three"], "2026-07-01 10:05:00", "Ada Wren");
    visit.QuitAtTheMenu();
  }
  if (HasFatalFailure()) return;
  const std::string july = ReadFile(net["hub"].GameFile("network/hands/2026-07.hnd"));
  ASSERT_EQ(july.size(), 31u * 1166);
  for (const char* m : {"two", "three"}) {
    EXPECT_EQ(ReadFile(net[m].GameFile("QUINTARA.HND")), july) << m;
    EXPECT_THAT(ReadFile(net[m].GameFile("network/month")), HasSubstr("2026-07 network " + HandsDigest(july)));
  }
  ASSERT_EQ(net.ZvNet("hub", "send").status, 0);
  for (const char* m : {"two", "three"}) {
    ASSERT_TRUE(Eventually([&] {
      net.Poll(m);
      std::string error;
      std::optional<NetStandings> s = DecodeStandings(ReadFile(net[m].GameFile("QUINTARA.NST")), error);
      return s && s->month == NetMonth{2026, 7} && s->champion;
    })) << m << ReadFile(net[m].GameFile("network/log")) << ReadFile(net["hub"].GameFile("network/log"));
    std::string error;
    std::optional<NetStandings> s = DecodeStandings(ReadFile(net[m].GameFile("QUINTARA.NST")), error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->champion->row.name + " @ " + s->champion->board + " " + std::to_string(s->champion->row.score),
              juneChampion);
    EXPECT_FALSE(std::filesystem::exists(net[m].GameFile("QUINTARA.ERR"))) << ReadFile(net[m].GameFile("QUINTARA.ERR"));
  }

  // July 1st on the hub: its caller plays and looks at the network
  // standings from the standings menu at the end of play (key 8): July's
  // table, with June's network champion beside this board's own.
  {
    BoardVisit visit(net["hub"], "2026-07-01 11:00:00", "Hal Hub");
    visit.PlayAHandThenTheNetworkStandings({"QNET network, July 2026", "Last Months Network Champion is HAL HUB of",
                                            "Quintarra Central with", "Last Months Local Champion is HAL HUB"});
  }
}

}  // namespace
