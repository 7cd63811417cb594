#include "net/network.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/net_fixture.h"
#include "net/outbound.h"
#include "net/digest.h"
#include "formats/hands_record.h"
#include "platform/fake_env.h"
#include "platform/run_time_error.h"

#include <algorithm>
#include <functional>

namespace {

using net_test::Board;
using net_test::NetWorld;
using net_test::Player;
using ::testing::HasSubstr;

// The world's clock starts in June 2026, so June is the current month and July the next until a
// test moves the date.
const NetMonth kJune{2026, 6};
const NetMonth kJuly{2026, 7};

// The hub shuffles this month's and next month's hands and sends them; the
// members deal them, send their sheets; the hub merges and sends the table
// back.
TEST(NetworkFlow, HandsSheetsAndStandingsGoRound) {
  NetWorld world;
  NetReport hub = world["hub"].Net().Send();
  // Two months of hands and an empty table to each member.
  EXPECT_EQ(hub.sent, 6) << ::testing::PrintToString(hub.lines);
  world.Deliver();
  for (const char* member : {"two", "three"}) {
    NetReport tossed = world[member].Net().Toss();
    EXPECT_EQ(tossed.taken, 3) << ::testing::PrintToString(tossed.lines);
    for (const NetMonth& m : {kJune, kJuly}) {
      EXPECT_EQ(world[member].files.Get(NetHandsPath(m)), world["hub"].files.Get(NetHandsPath(m))) << member;
      EXPECT_EQ(world[member].files.Get(NetHandsPath(m)).size(), 1166u * DaysOf(m));
    }
    EXPECT_TRUE(world[member].Inbound().empty());
  }
  // A second send has nothing new for anyone.
  EXPECT_EQ(world["hub"].Net().Send().sent, 0);

  world["two"].BeginMonth(kJune);
  world["three"].BeginMonth(kJune);
  world["hub"].BeginMonth(kJune);
  EXPECT_EQ(world["two"].files.Get("QUINTARA.HND"), world["hub"].files.Get("QUINTARA.HND"));
  world["two"].League("06-01-2026", {Player("ANN", 500, 3, 4), Player("BOB", 900, 4, 7)});
  world["three"].League("06-01-2026", {Player("CAT", 700, 2, 2), Player("ANN", 900, 5, 9)});
  world["hub"].League("06-01-2026", {Player("HAL", 100, 1, 0)});
  EXPECT_EQ(world["two"].Net().Send().sent, 1);
  EXPECT_EQ(world["three"].Net().Send().sent, 1);
  world.Deliver();
  NetReport merged = world["hub"].Net().Toss();
  EXPECT_EQ(merged.taken, 2) << ::testing::PrintToString(merged.lines);
  NetReport sent = world["hub"].Net().Send();
  EXPECT_EQ(sent.sent, 2) << ::testing::PrintToString(sent.lines);
  world.Deliver();
  for (const char* member : {"two", "three"}) EXPECT_EQ(world[member].Net().Toss().taken, 1);

  // Every board has its own part of the table: here the whole table, made
  // for that board.
  std::string error;
  std::optional<NetStandings> table = DecodeStandings(world["hub"].files.Get(kNetStandingsFileName), error);
  ASSERT_TRUE(table) << error;
  for (const char* member : {"two", "three"}) {
    std::optional<NetStandings> part = DecodeStandings(world[member].files.Get(kNetStandingsFileName), error);
    ASSERT_TRUE(part) << member << error;
    EXPECT_EQ(part->forBoard, world[member].settings.address) << member;
    part->forBoard = table->forBoard;
    EXPECT_EQ(*part, *table) << member;
  }
  EXPECT_EQ(table->forBoard, world["hub"].settings.address);
  EXPECT_TRUE(table->Whole());
  EXPECT_EQ(table->boardCount, 3);
  std::vector<std::string> rows;
  for (const NetRow& r : table->rows) rows.push_back(r.name + "@" + table->BoardName(r.board) + "=" + std::to_string(r.score));
  // Equal scores: the hub first, then the members in its list.
  EXPECT_EQ(rows, (std::vector<std::string>{"BOB@Second Board=900", "ANN@Third Board=900", "CAT@Third Board=700",
                                            "ANN@Second Board=500", "HAL@Hub House=100"}));
  EXPECT_EQ(table->month, kJune);
  EXPECT_FALSE(table->champion);

  // The next month: June's final sheets still count for June; July's table
  // names June's network champion.
  world.SetDate("07-02-2026");
  world["hub"].Net().Send();
  world.Deliver();
  world["two"].Net().Toss();
  world["two"].BeginMonth(kJuly);
  world["two"].League("07-02-2026", {Player("DAN", 50, 1, 1)});
  world["two"].Net().Send();
  world.Deliver();
  world["hub"].Net().Toss();
  world["hub"].Net().Send();
  world.Deliver();
  world["two"].Net().Toss();
  std::optional<NetStandings> july = DecodeStandings(world["two"].files.Get(kNetStandingsFileName), error);
  ASSERT_TRUE(july) << error;
  EXPECT_EQ(july->month, kJuly);
  ASSERT_EQ(july->rows.size(), 1u);
  EXPECT_EQ(july->rows[0].name, "DAN");
  ASSERT_TRUE(july->champion);
  EXPECT_EQ(july->champion->row.name, "BOB");
  EXPECT_EQ(july->champion->board, "Second Board");
  EXPECT_EQ(july->champion->month, kJune);
}


// A world in mid-June: hands everywhere, both members' first sheets merged.
struct June {
  NetWorld world;
  std::string digest;
  // The steps follow the order a real month needs: hands out and tossed, month begun, sheets in,
  // merge, table back. Beginning the month any earlier would make the members' months local and
  // leave the table without their players.
  June() {
    world["hub"].Net().Send();
    world.Deliver();
    for (const char* b : {"two", "three"}) world[b].Net().Toss();
    for (const char* b : {"hub", "two", "three"}) world[b].BeginMonth(kJune);
    // A sheet names the hands its board dealt by this digest, and the hub refuses one that names
    // others. Sheets built by hand in the tests need it to get as far as the check they are meant
    // for.
    digest = HandsDigest(world["hub"].files.Get(NetHandsPath(kJune)));
    world["two"].League("06-01-2026", {Player("ANN", 500, 3, 4)});
    world["three"].League("06-01-2026", {Player("CAT", 700, 2, 2)});
    // The hub has no players of its own, so the starting table is CAT@Third Board=700, then
    // ANN@Second Board=500. The rows the later tests expect are changes to these two.
    world["hub"].League("06-01-2026", {});
    world["two"].Net().Send();
    world["three"].Net().Send();
    world.Deliver();
    world["hub"].Net().Toss();
    world["hub"].Net().Send();
    world.Deliver();
    for (const char* b : {"two", "three"}) world[b].Net().Toss();
  }
  std::string Hands(const NetMonth& m) { return world["hub"].files.Get(NetHandsPath(m)); }
  std::string Sheet(const std::string& players) const { return "Board: Second Board\r\nHands: " + digest + "\r\n" + players; }
  // Gives a header that fits this network and the current month, so a case needs to spoil only the
  // one field it is about.
  static PacketHeader Header(PacketKind kind, const FtnAddress& from, const FtnAddress& to, uint64_t sequence = 1000) {
    PacketHeader h;
    h.kind = kind;
    h.network = "QNET";
    h.month = kJune;
    h.from = from;
    h.to = to;
    h.sequence = sequence;
    return h;
  }
};

// Zone, net, node and point: kTwo is 1:1/2, and a point of 0 is the board itself.
const FtnAddress kHub{1, 1, 1, 0}, kTwo{1, 1, 2, 0}, kThree{1, 1, 3, 0};

// Nothing that arrives is trusted: each of these files is moved to
// network/bad/ with its reason in the log, and the table stays as it was.
TEST(NetworkFlow, EveryUntrustedFileIsSetAside) {
  // 99999 would lead any table here, where the best score is 700, so a sheet wrongly let in could
  // not go unnoticed.
  const std::string players = "Player: 99999\t3\t4\tANN\r\n";
  // The file is a function of the world, not a ready string, because a believable one needs that
  // world's own digest and hands, which exist only once its June has been built.
  struct Case {
    const char* name;
    const char* board;  // the board it arrives at
    std::function<std::string(June&)> file;
    const char* reason;
  };
  // The checksum depends on the password as well as the content. A packet from 1:1/2 must be made
  // with pw2, which is why the same sheet made with pw3 counts as another member posing as that
  // board.
  auto packet = [](PacketHeader h, std::string payload, std::string password) {
    return EncodePacket(h, payload, password);
  };
  const Case cases[] = {
      {"tampered", "hub",
       [&](June& j) {
         std::string bytes = packet(June::Header(PacketKind::kScores, kTwo, kHub), j.Sheet(players), "pw2");
         // Changes 99999 to 89999 after the checksum was made. The length and form stay right, so
         // the checksum alone can tell.
         bytes[bytes.find("99999")] = '8';
         return bytes;
       },
       "its checksum does not hold"},
      {"unknown board", "hub",
       [&](June& j) { return packet(June::Header(PacketKind::kScores, FtnAddress{1, 1, 9, 0}, kHub), j.Sheet(players), "pw2"); },
       "from 1:1/9, which is not a member of this network"},
      {"member posing as another", "hub",
       [&](June& j) { return packet(June::Header(PacketKind::kScores, kTwo, kHub), j.Sheet(players), "pw3"); },
       "its checksum does not hold"},
      {"other network", "hub",
       [&](June& j) {
         // The header is changed before encoding, so the checksum holds and the refusal has to
         // come from the network's name.
         PacketHeader h = June::Header(PacketKind::kScores, kTwo, kHub);
         h.network = "ELSE";
         return packet(h, j.Sheet(players), "pw2");
       },
       "of the network \"ELSE\", not this one"},
      {"for another board", "hub",
       [&](June& j) { return packet(June::Header(PacketKind::kScores, kTwo, kThree), j.Sheet(players), "pw2"); },
       "for the board 1:1/3, not this one"},
      {"old month", "hub",
       [&](June& j) {
         PacketHeader h = June::Header(PacketKind::kScores, kTwo, kHub);
         // In June the hub takes sheets for June and for May, so April is the nearest month that
         // is too old.
         h.month = NetMonth{2026, 4};
         return packet(h, j.Sheet(players), "pw2");
       },
       "scores for 2026-04, which is neither this month nor the last"},
      {"future month", "hub",
       [&](June& j) {
         PacketHeader h = June::Header(PacketKind::kScores, kTwo, kHub);
         // July's hands are already out at this point, yet scores for July are refused until July
         // has come.
         h.month = kJuly;
         return packet(h, j.Sheet(players), "pw2");
       },
       "scores for 2026-07, which is neither this month nor the last"},
      {"score out of range", "hub",
       [&](June& j) { return packet(June::Header(PacketKind::kScores, kTwo, kHub), j.Sheet("Player: 1\t31\t0\tANN\r\n"), "pw2"); },
       "the score sheet's sheet line 3: the days played are out of range"},
      {"other hands", "hub",
       [&](June&) {
         // 64 characters is the length of a SHA-256 digest in hex, so the sheet reads well and
         // fails only when compared with the network's own hands for June.
         return packet(June::Header(PacketKind::kScores, kTwo, kHub),
                       "Board: B\r\nHands: " + std::string(64, 'a') + "\r\n" + players, "pw2");
       },
       "its board dealt other hands than the network's for 2026-06"},
      {"hands to the hub", "hub",
       [&](June& j) {
         // Genuine June hands with the right password: it is the direction that is wrong, since
         // hands go from the hub to the members.
         return packet(June::Header(PacketKind::kHands, kTwo, kHub), j.Hands(kJune), "pw2");
       },
       "a hub takes no hands packets"},
      {"scores to a member", "two",
       [&](June& j) { return packet(June::Header(PacketKind::kScores, kHub, kTwo), j.Sheet(players), "pw2"); },
       "a member takes no scores packets"},
      {"member to member", "two",
       [&](June& j) { return packet(June::Header(PacketKind::kStandings, kThree, kTwo), j.Sheet(players), "pw3"); },
       "from 1:1/3, which is not this board's hub"},
      {"broken hands", "two",
       [&](June& j) {
         std::string hands = j.Hands(kJuly);
         hands[2 * 12] = 0;  // hand 1 of day 1 loses a card
         PacketHeader h = June::Header(PacketKind::kHands, kHub, kTwo);
         h.month = kJuly;
         // Encoded after the damage, so the checksum holds and the check for complete hands is
         // what must catch it.
         return packet(h, hands, "pw2");
       },
       "not a whole month of complete hands for 2026-07"},
      {"other hands for a month", "two",
       [&](June& j) {
         std::string hands = j.Hands(kJune);
         // The day keeps the same cards, so the check for complete hands passes. It must still be
         // refused: this board has begun June on the first hands, and taking others would part it
         // from the rest of the network.
         std::swap(hands[2 * 12], hands[2 * 23]);  // two cards of hand 1 swapped: still whole, but other
         return packet(June::Header(PacketKind::kHands, kHub, kTwo), hands, "pw2");
       },
       "other hands for 2026-06, whose hands came already"},
      {"garbage", "hub", [](June&) { return std::string("\x01\x02 not a packet at all"); },
       "not a packet of this network's form (no header)"},
      {"huge", "hub", [](June&) { return std::string(kMaxPacketBytes + 1, 'x'); },
       "larger than any packet of the network"},
  };
  for (const Case& c : cases) {
    // A new world for each case, so that nothing left by one can change the counts, the log or the
    // table of the next.
    June j;
    Board& board = j.world[c.board];
    const std::string table = board.files.Get(kNetStandingsFileName);
    // One name serves every case, even those that carry hands or garbage, so the verdict has to
    // come from the bytes inside.
    const std::string name = "qs_2026-06_evil.qnp";
    board.files.Put("in/" + name, c.file(j));
    NetReport r = board.Net().Toss();
    EXPECT_EQ(r.refused, 1) << c.name << ::testing::PrintToString(r.lines);
    EXPECT_EQ(r.taken, 0) << c.name;
    EXPECT_EQ(board.Bad(), std::vector<std::string>{name}) << c.name;
    EXPECT_TRUE(board.Inbound().empty()) << c.name;
    EXPECT_THAT(board.Log(), HasSubstr("refused " + name + ": " + c.reason)) << c.name;
    // Send would bring a wrongly kept sheet into the table, so the table is compared only after it
    // has run.
    board.Net().Send();
    EXPECT_EQ(board.files.Get(kNetStandingsFileName), table) << c.name;
  }
}


// Gives the table as "ANN@Second Board=500" in the table's own order, so comparing the lists
// checks ranking as well as content. A table that can't be read fails the test and gives no rows;
// ASSERT can't be used here because the function returns a value.
std::vector<std::string> TableRows(Board& board) {
  std::string error;
  std::optional<NetStandings> table = DecodeStandings(board.files.Get(kNetStandingsFileName), error);
  EXPECT_TRUE(table) << error;
  std::vector<std::string> rows;
  if (!table) return rows;
  for (const NetRow& r : table->rows) rows.push_back(r.name + "@" + table->BoardName(r.board) + "=" + std::to_string(r.score));
  return rows;
}

// Finds the first packet waiting in network/out/, or gives an empty string when there is none. It
// suits a member, whose newer sheet replaces the one still waiting.
std::string OutFile(Board& board) {
  for (const std::string& name : board.files.FileNames()) {
    if (name.rfind("network/out/", 0) == 0) return name;
  }
  return std::string();
}

// Every board runs as binkd's exec would, until nothing more moves.
void Settle(NetWorld& world) {
  for (int round = 0; round < 10; ++round) {
    world.Deliver();
    int moved = 0;
    for (const char* b : {"hub", "two", "three"}) {
      NetReport tossed = world[b].Net().Toss();
      NetReport sent = world[b].Net().Send();
      moved += tossed.taken + tossed.repeated + tossed.refused + tossed.sent + sent.sent;
    }
    if (moved == 0) return;
  }
  ADD_FAILURE() << "the boards still exchange packets after ten rounds";
}

// A board's bad day: its network state lost or restored from a backup, its
// clock behind, a copy of an old packet arriving. The board is back in the
// table at its next exchange without any sysop's action, a copy is still
// refused, and the board whose packet is refused as old is told.
TEST(NetworkFlow, ABoardThatLostItsStateRejoinsByItself) {
  struct Case {
    const char* name;
    std::function<void(June&)> badDay;  // on June 20th; the next exchange is June 21st
    std::vector<std::string> table;     // the hub's and two's table after it
    const char* toldTwo;                // in two's log ("" for nothing)
  };
  const std::vector<std::string> updated = {"CAT@Third Board=700", "ANN@Second Board=650"};
  const std::vector<std::string> unchanged = {"CAT@Third Board=700", "ANN@Second Board=500"};
  const Case cases[] = {
      {"two loses its state", [](June& j) { j.world["two"].files.Remove(net_path::kState); }, updated, ""},
      {"two restores a backup of its state",
       [](June& j) {
         Board& two = j.world["two"];
         const std::string backup = two.files.Get(net_path::kState);
         for (int points : {510, 520, 530}) {
           two.League("06-01-2026", {Player("ANN", points, 3, 4)});
           two.Net().Send();
         }
         two.files.Put(net_path::kState, backup);
       },
       updated, ""},
      {"the hub loses its state", [](June& j) { j.world["hub"].files.Remove(net_path::kState); }, updated, ""},
      {"two loses its state with its clock a day behind",
       [](June& j) {
         j.world["two"].files.Remove(net_path::kState);
         j.world["two"].clock.Set("06-19-2026", 12 * 3600.0);
       },
       updated, "this board's sequence had gone back"},
      {"the hub loses its state with its clock a day behind",
       [](June& j) {
         j.world["hub"].files.Remove(net_path::kState);
         j.world["hub"].clock.Set("06-19-2026", 12 * 3600.0);
       },
       updated, ""},
  };
  for (const Case& c : cases) {
    June j;
    c.badDay(j);
    for (const char* b : {"hub", "two", "three"}) {
      if (!(std::string(c.name).find("clock") != std::string::npos && j.world[b].clock.Date() == "06-19-2026")) {
        j.world[b].clock.Set("06-21-2026", 12 * 3600.0);
      }
    }
    j.world["two"].League("06-01-2026", {Player("ANN", 650, 4, 5)});
    Settle(j.world);
    EXPECT_EQ(TableRows(j.world["hub"]), c.table) << c.name;
    EXPECT_EQ(TableRows(j.world["two"]), c.table) << c.name << j.world["two"].Log();
    for (const char* b : {"hub", "two", "three"}) EXPECT_TRUE(j.world[b].Bad().empty()) << c.name << " " << b;
    if (std::string(c.toldTwo).empty()) {
      EXPECT_THAT(j.world["two"].Log(), ::testing::Not(HasSubstr("refused this board's"))) << c.name;
    } else {
      EXPECT_THAT(j.world["two"].Log(), HasSubstr(c.toldTwo)) << c.name;
      EXPECT_THAT(::testing::PrintToString(j.world["two"].Net().Status()), HasSubstr("refused as old there: ")) << c.name;
    }
  }

  // The hub's clock behind: the members refuse its table as old and say
  // so, the hub counts on above their newest and the table goes again.
  June k;
  k.world["hub"].files.Remove(net_path::kState);
  k.world["hub"].clock.Set("06-19-2026", 12 * 3600.0);
  k.world["two"].League("06-01-2026", {Player("ANN", 650, 4, 5)});
  Settle(k.world);
  EXPECT_THAT(k.world["hub"].Log(), HasSubstr("1:1/2 refused this board's standings #"));
  EXPECT_THAT(k.world["hub"].Log(), HasSubstr("this board's sequence had gone back"));
  EXPECT_EQ(TableRows(k.world["three"]), updated);
}

// A board's name in the table is the hub's to give: the first name its
// sheets gave stands (in the hub's network/boards, which its sysop may
// edit), and a name another board has is refused. Callers never see one
// board's players under another's name.
TEST(NetworkFlow, ABoardsNameIsTheHubsToGive) {
  struct Case {
    const char* name;
    const char* calls;      // the BBS two's sheet gives
    bool forgotten;         // two is new to the hub: no name, no sheet kept
    const char* register_;  // the hub's sysop writes this for two ("" none)
    const char* shown;      // two's name in every table
    const char* logged;     // in the hub's log
  };
  const Case cases[] = {
      {"another member's name", "Third Board", false, "", "Second Board",
       "its sheet calls it \"Third Board\", the table \"Second Board\""},
      {"the hub's name", "Hub House", false, "", "Second Board", "its sheet calls it \"Hub House\""},
      {"a new name", "Night Owl", false, "", "Second Board", "its sheet calls it \"Night Owl\""},
      {"first name, another's in other letters", "third  BOARD", true, "", "1:1/2",
       "the name \"third  BOARD\" that 1:1/2's sheet gives is another board's"},
      {"first name, the hub's", "hub house", true, "", "1:1/2", "that 1:1/2's sheet gives is another board's"},
      {"first name, free", "Night Owl", true, "", "Night Owl", "1:1/2 is \"Night Owl\" in the network table"},
      {"named by the hub's sysop", "Second Board", false, "1:1/2\tThe Crystal Cave", "The Crystal Cave",
       "its sheet calls it \"Second Board\", the table \"The Crystal Cave\""},
  };
  for (const Case& c : cases) {
    June j;
    Board& hub = j.world["hub"];
    EXPECT_EQ(hub.files.Get(net_path::kBoards), "1:1/2\tSecond Board\r\n1:1/3\tThird Board\r\n") << c.name;
    if (c.forgotten) {
      hub.files.Put(net_path::kBoards, "1:1/3\tThird Board\r\n");
      hub.files.Remove(NetSheetPath(kTwo, kJune));
    }
    if (*c.register_) hub.files.Put(net_path::kBoards, std::string(c.register_) + "\r\n1:1/3\tThird Board\r\n");
    j.world["two"].settings.bbs = c.calls;
    j.world["two"].League("06-01-2026", {Player("ANN", 650, 4, 5)});
    Settle(j.world);
    const std::vector<std::string> rows = {"CAT@Third Board=700", "ANN@" + std::string(c.shown) + "=650"};
    for (const char* b : {"hub", "two", "three"}) EXPECT_EQ(TableRows(j.world[b]), rows) << c.name << " at " << b;
    EXPECT_THAT(hub.Log(), HasSubstr(c.logged)) << c.name;
  }
}

// A copy of a packet taken before (binkd's ".1" of a file sent twice, or a
// packet replayed) is refused, even by a hub that lost its state: the sheet
// it keeps knows the newest. Its board is told that a newer one is there.
TEST(NetworkFlow, ACopyOfAnOldPacketIsStillRefused) {
  for (bool hubLostState : {false, true}) {
    June j;
    Board& two = j.world["two"];
    Board& hub = j.world["hub"];
    two.League("06-01-2026", {Player("ANN", 600, 4, 5)});
    two.Net().Send();
    const std::string old = two.files.Get(OutFile(two));
    j.world.Deliver();
    hub.Net().Toss();
    two.League("06-01-2026", {Player("ANN", 800, 5, 6)});
    two.Net().Send();
    j.world.Deliver();
    hub.Net().Toss();
    if (hubLostState) hub.files.Remove(net_path::kState);
    hub.files.Put("in/qs_2026-06_1-1-2-0_1-1-1-0.qnp.1", old);
    NetReport r = hub.Net().Toss();
    EXPECT_EQ(r.taken, 0) << hubLostState << ::testing::PrintToString(r.lines);
    EXPECT_EQ(r.repeated, 1) << hubLostState;
    EXPECT_EQ(r.sent, 1) << hubLostState << ": the notice to 1:1/2";
    hub.Net().Send();
    EXPECT_EQ(TableRows(hub), (std::vector<std::string>{"ANN@Second Board=800", "CAT@Third Board=700"})) << hubLostState;
    j.world.Deliver();
    NetReport told = two.Net().Toss();
    EXPECT_THAT(::testing::PrintToString(told.lines),
                HasSubstr("1:1/1 refused this board's scores #"))
        << hubLostState;
    EXPECT_THAT(::testing::PrintToString(told.lines), HasSubstr("a copy or a late packet of this board's; the newer one is there"))
        << hubLostState;
    // Nothing goes again for a copy.
    EXPECT_EQ(two.Net().Send().sent, 0) << hubLostState;
  }
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A toss stopped at any write (a reboot, binkd's exec killed) and run
// again: every packet it took is kept, none is taken twice, the refused
// file is in network/bad/ once, and the table is as if nothing had stopped.
TEST(NetworkFlow, ATossStoppedAtEveryWriteLosesNothingAndTakesNothingTwice) {
  auto arrive = [](June& j) {
    j.world["two"].League("06-01-2026", {Player("ANN", 650, 4, 5)});
    j.world["three"].League("06-01-2026", {Player("CAT", 720, 3, 3)});
    j.world["two"].Net().Send();
    j.world["three"].Net().Send();
    j.world.Deliver();
    j.world["hub"].files.Put("in/qs_junk", "not a packet");
  };
  int writes = 0;
  {
    June j;
    arrive(j);
    net_test::StoppingFileSystem counting(j.world["hub"].files, 1 << 30);
    Network(j.world["hub"].settings, ".", counting, j.world["hub"].clock, j.world["hub"].waiter).Toss();
    writes = counting.writes();
  }
  ASSERT_GT(writes, 5);
  for (int n = 1; n <= writes; ++n) {
    June j;
    arrive(j);
    Board& hub = j.world["hub"];
    // The sequences of the sheets that arrived, which the hub is to know.
    std::map<FtnAddress, uint64_t> arrived;
    for (const std::string& name : hub.Inbound()) {
      std::string bytes = hub.files.Get("in/" + name), error;
      if (std::optional<ReadPacket> p = ParsePacket(bytes, error)) arrived[p->header.from] = p->header.sequence;
    }
    ASSERT_EQ(arrived.size(), 2u);
    const size_t logBefore = hub.Log().size();
    net_test::StoppingFileSystem stopping(hub.files, n);
    EXPECT_THROW(Network(hub.settings, ".", stopping, hub.clock, hub.waiter).Toss(), net_test::Stopped) << n;
    hub.Net().Toss();
    hub.Net().Send();
    EXPECT_EQ(TableRows(hub), (std::vector<std::string>{"CAT@Third Board=720", "ANN@Second Board=650"})) << n;
    EXPECT_TRUE(hub.Inbound().empty()) << n;
    EXPECT_EQ(hub.Bad(), std::vector<std::string>{"qs_junk"}) << n;
    const std::string log = hub.Log().substr(logBefore);
    EXPECT_LE(Count(log, "took scores #"), 2) << n << log;
    EXPECT_LE(Count(log, "from 1:1/2 for 2026-06 (1 players)"), 1) << n << log;
    EXPECT_LE(Count(log, "from 1:1/3 for 2026-06 (1 players)"), 1) << n << log;
    NetState state = LoadNetState(hub.files);
    for (const auto& [from, sequence] : arrived) {
      const NetStateKey key{PacketKind::kScores, from, "2026-06"};
      EXPECT_EQ(state.seen[key].sequence, sequence) << n << " " << FtnAddressText(from);
    }
    // The next toss finds nothing left to do.
    EXPECT_EQ(hub.Net().Toss().lines, std::vector<std::string>{"nothing arrived"}) << n;
  }
}

// What a run says reaches the sysop as it happens (zv_net prints each line
// at once), not when the run ends.
TEST(NetworkFlow, TheReportIsToldAsItHappens) {
  June j;
  Board& hub = j.world["hub"];
  for (const char* name : {"qs_a", "qs_b"}) hub.files.Put(std::string("in/") + name, "junk");
  std::vector<std::string> told;
  std::vector<bool> bLeft;
  Network net = hub.Net();
  net.SetReporter([&](const std::string& line) {
    told.push_back(line);
    bLeft.push_back(hub.files.Has("in/qs_b"));
  });
  NetReport r = net.Toss();
  EXPECT_EQ(told, r.lines);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_THAT(told[0], HasSubstr("refused qs_a"));
  EXPECT_TRUE(bLeft[0]) << "qs_a was told before qs_b was tossed";
}

// What the toss leaves unread in binkd's inbound is named in its report, the
// log and the status: links, directories, anything that is not a file
// binkd received. A name of the inbound is outside text: its control codes
// never reach the sysop's terminal or the log, and the file set aside in
// network/bad/ has them blanked too.
TEST(NetworkFlow, WhatTheTossLeavesUnreadIsNamedAndNamesAreCleaned) {
  June j;
  Board& hub = j.world["hub"];
  hub.files.AddDirectory("in/qs_dir");
  hub.files.Put("secret", "the sysop's own file");
  hub.files.AddLink("in/qs_link", "secret");
  hub.files.Put("in/qs_\x1b[2J\x1b]0;owned\x07", "junk");
  hub.files.Put("in/mail.pkt", "another program's mail");
  NetReport r = hub.Net().Toss();
  const std::string report = ::testing::PrintToString(r.lines);
  EXPECT_EQ(r.left, 2) << report;
  EXPECT_EQ(r.refused, 1) << report;
  EXPECT_THAT(report, HasSubstr("left in the inbound: qs_dir is a directory, not a file binkd received"));
  EXPECT_THAT(report, HasSubstr("left in the inbound: qs_link is a symbolic link, not a file binkd received"));
  EXPECT_THAT(report, HasSubstr("refused qs_ [2J ]0;owned : not a packet of this network's form (no header); kept as network/bad/qs_ [2J ]0;owned "));
  for (const std::string& text : {report, hub.Log(), ::testing::PrintToString(hub.Net().Status())}) {
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    EXPECT_EQ(text.find('\x07'), std::string::npos) << text;
  }
  EXPECT_EQ(hub.Bad(), std::vector<std::string>{"qs_ [2J ]0;owned "});
  EXPECT_EQ(hub.files.Get("secret"), "the sysop's own file");
  EXPECT_TRUE(hub.files.Has("in/mail.pkt"));
  EXPECT_THAT(hub.Log(), HasSubstr("left in the inbound: qs_link is a symbolic link"));
  EXPECT_THAT(::testing::PrintToString(hub.Net().Status()),
              HasSubstr("Left unread in binkd's inbound: qs_dir (a directory), qs_link (a symbolic link)"));
}

// The log keeps its newest part: at its most it is set aside as
// network/log.old, and the two together stay within twice the most.
TEST(NetworkFlow, TheLogIsBounded) {
  platform::FakeEnv fake;
  MakeSpool(fake.files);
  const std::string line(140, 'x');
  for (int i = 0; i < 20000; ++i) NetLog(fake.files, fake.clock, line + std::to_string(i));
  EXPECT_LE(fake.files.Get(net_path::kLog).size(), kMaxNetLogBytes + 200);
  EXPECT_LE(fake.files.Get(net_path::kOldLog).size(), kMaxNetLogBytes + 200);
  EXPECT_THAT(fake.files.Get(net_path::kLog), HasSubstr(line + "19999\r\n"));
  EXPECT_EQ(fake.files.Get(net_path::kOldLog).find(line + "0\r\n"), std::string::npos);
}

// A hub on which nobody plays yet says so once a month in its log (every
// run still tells it).
TEST(NetworkFlow, NoScoreSheetIsLoggedOnceAMonth) {
  NetWorld world;
  Board& hub = world["hub"];
  for (const char* date : {"06-20-2026", "06-21-2026", "06-22-2026", "07-02-2026", "07-03-2026"}) {
    hub.clock.Set(date, 12 * 3600.0);
    NetReport r = hub.Net().Send();
    EXPECT_THAT(::testing::PrintToString(r.lines), HasSubstr("no score sheet: the league has not started yet")) << date;
  }
  EXPECT_EQ(Count(hub.Log(), "no score sheet"), 2) << hub.Log();
}

// Each sheet carries the board's whole month: a sheet repeated, or one older
// than the last taken arriving late, changes nothing.
TEST(NetworkFlow, RepeatedAndLatePacketsDoNoHarm) {
  June j;
  Board& two = j.world["two"];
  Board& hub = j.world["hub"];
  two.League("06-01-2026", {Player("ANN", 600, 4, 5)});
  two.Net().Send();
  // The bytes are copied now because the next Send overwrites this file with the newer sheet.
  const std::string older = two.files.Get(OutFile(two));
  two.League("06-01-2026", {Player("ANN", 800, 5, 6)});
  NetReport again = two.Net().Send();
  EXPECT_EQ(again.sent, 1);
  // Replaced while waiting, and listed once.
  EXPECT_EQ(two.files.Get(FloPath("out", 1, kHub)), "^./" + OutFile(two) + "\n");
  const std::string newer = two.files.Get(OutFile(two));
  j.world.Deliver();
  // With the delivered packet the inbound now holds the 800 sheet twice and the 600 sheet once.
  // One taken and two repeated means a copy of the newer was met first; the older one, met first,
  // would have been taken too.
  hub.files.Put("in/qs_late.qnp", older);
  hub.files.Put("in/qs_again.qnp", newer);
  NetReport r = hub.Net().Toss();
  EXPECT_EQ(r.taken, 1) << ::testing::PrintToString(r.lines);
  EXPECT_EQ(r.repeated, 2) << ::testing::PrintToString(r.lines);
  EXPECT_EQ(r.refused, 0);
  EXPECT_TRUE(hub.Inbound().empty());
  hub.Net().Send();
  EXPECT_EQ(TableRows(hub), (std::vector<std::string>{"ANN@Second Board=800", "CAT@Third Board=700"}));
  // In the other order too: the newest sequence wins.
  June k;
  k.world["two"].League("06-01-2026", {Player("ANN", 600, 4, 5)});
  k.world["two"].Net().Send();
  std::string first = k.world["two"].files.Get(OutFile(k.world["two"]));
  k.world["two"].League("06-01-2026", {Player("ANN", 800, 5, 6)});
  k.world["two"].Net().Send();
  std::string second = k.world["two"].files.Get(OutFile(k.world["two"]));
  k.world["hub"].files.Put("in/qs_b.qnp", second);
  k.world["hub"].files.Put("in/qs_c.qnp", first);
  k.world["hub"].Net().Toss();
  k.world["hub"].Net().Send();
  // Only the table is checked this time: the sheet with 800 has the higher sequence and must be
  // the one that counts.
  EXPECT_EQ(TableRows(k.world["hub"]), (std::vector<std::string>{"ANN@Second Board=800", "CAT@Third Board=700"}));
}

// A member's players are its own: another member's sheet with the same
// names makes rows of its own board and never touches the first's.
TEST(NetworkFlow, AMemberNeverChangesAnotherMembersPlayers) {
  June j;
  // A sheet replaces its board's earlier one as a whole, so CAT falls from 700 to 5 rather than
  // keeping the best score. ANN here is Third Board's and leaves Second Board's ANN at 500.
  j.world["three"].League("06-01-2026", {Player("ANN", 50, 1, 0), Player("CAT", 5, 1, 0)});
  j.world["three"].Net().Send();
  j.world.Deliver();
  j.world["hub"].Net().Toss();
  j.world["hub"].Net().Send();
  EXPECT_EQ(TableRows(j.world["hub"]),
            (std::vector<std::string>{"ANN@Second Board=500", "ANN@Third Board=50", "CAT@Third Board=5"}));
}

// The hub down for a day: the members play on, their newest sheet waits in
// their outbound (one file, replaced), and the table catches up at the next
// poll.
TEST(NetworkFlow, HubDownForADay) {
  June j;
  Board& two = j.world["two"];
  j.world["hub"].down = true;
  for (const char* date : {"06-21-2026", "06-22-2026"}) {
    j.world.SetDate(date);
    // Index 4 is the last digit of the day: 06-21 gives '1' and 650, 06-22 gives '2' and 950.
    two.League("06-01-2026", {Player("ANN", date[4] == '1' ? 650 : 950, 5, 6)});
    two.Net().Send();
    j.world.Deliver();
  }
  // A member does not merge its own scores into the table. It shows the last one the hub sent,
  // with ANN still at 500.
  EXPECT_EQ(TableRows(two), (std::vector<std::string>{"CAT@Third Board=700", "ANN@Second Board=500"}));
  j.world["hub"].down = false;
  j.world.Deliver();
  j.world["hub"].Net().Toss();
  j.world["hub"].Net().Send();
  j.world.Deliver();
  two.Net().Toss();
  EXPECT_EQ(TableRows(two), (std::vector<std::string>{"ANN@Second Board=950", "CAT@Third Board=700"}));
}

// A member whose network hands did not arrive before its month began plays
// the month on hands of its own: the month is local, its scores stay out of
// the network table, and its state says so.
TEST(NetworkFlow, AMemberWithoutTheNetworksHandsPlaysALocalMonth) {
  NetWorld world;
  // Set before the hub's first Send, so June's hands can't reach this board before it begins the
  // month.
  world["three"].down = true;
  world["hub"].Net().Send();
  world.Deliver();
  world["two"].Net().Toss();
  world["three"].Net().Toss();
  for (const char* b : {"hub", "two", "three"}) world[b].BeginMonth(kJune);
  world["two"].League("06-01-2026", {Player("ANN", 500, 3, 4)});
  world["three"].League("06-01-2026", {Player("CAT", 700, 2, 2)});
  world["hub"].League("06-01-2026", {});
  EXPECT_EQ(world["two"].Net().Send().sent, 1);
  NetReport local = world["three"].Net().Send();
  EXPECT_EQ(local.sent, 0);
  EXPECT_THAT(::testing::PrintToString(local.lines), HasSubstr("the month 2026-06 is local here"));
  EXPECT_THAT(::testing::PrintToString(world["three"].Net().Status()), HasSubstr("This month, 2026-06: local hands"));
  world["three"].down = false;
  world.Deliver();
  world["hub"].Net().Toss();
  world["hub"].Net().Send();
  world.Deliver();
  world["three"].Net().Toss();
  // The standings reach the local board like any other member; only its own player CAT is missing
  // from them.
  EXPECT_EQ(TableRows(world["three"]), (std::vector<std::string>{"ANN@Second Board=500"}));
}

// A network larger than any one table a board takes: 26 members of 10,000
// players each. Every member receives its part (the top and its own players
// below it, with their ranks) within what a member reads, and takes it; the
// hub's own part is one its status reads.
TEST(NetworkFlow, ALargeNetworksPartsStayWithinWhatABoardTakes) {
  platform::FakeEnv fake;
  fake.clock.Set("06-20-2026", 12 * 3600.0);
  std::string text = "Network BIG\nAddress 1:1/1\nBBS The Hub\nRole hub\nOutbound out\nInbound in\n";
  const int members = 26;
  for (int m = 1; m <= members; ++m) text += "Member 1:2/" + std::to_string(m) + " pw" + std::to_string(m) + "\n";
  std::string error;
  std::optional<NetSettings> settings = ParseNetSettings(text, error);
  ASSERT_TRUE(settings) << error;
  fake.files.AddDirectory("out");
  fake.files.AddDirectory("in");
  MakeSpool(fake.files);
  std::mt19937 rng(3);
  const std::string hands = ShuffledMonth(30, rng, [](int) {});
  fake.files.Put(NetHandsPath(kJune), hands);
  fake.files.Put(NetHandsPath(kJuly), ShuffledMonth(31, rng, [](int) {}));
  for (int m = 1; m <= members; ++m) {
    ScoreSheet sheet{"Board " + std::to_string(m), HandsDigest(hands), {}};
    for (size_t p = 0; p < kMaxSheetPlayers; ++p) {
      sheet.players.push_back(NetPlayer{"PLAYER " + std::to_string(p), static_cast<int64_t>((p * 7919 + m * 31) % 100000), 1, 1});
    }
    const FtnAddress from{1, 2, m, 0};
    PacketHeader h{PacketKind::kScores, "BIG", kJune, from, settings->address, 5};
    fake.files.Put(NetSheetPath(from, kJune), EncodePacket(h, EncodeScoreSheet(sheet), "pw" + std::to_string(m)));
  }
  Network hub(*settings, ".", fake.files, fake.clock, fake.waiter);
  NetReport sent = hub.Send();
  EXPECT_THAT(::testing::PrintToString(sent.lines), HasSubstr("260000 players on 26 boards"));
  int parts = 0;
  for (const std::string& name : fake.files.FileNames()) {
    if (name.rfind("network/out/", 0) != 0 || name.find("/qt_") == std::string::npos) continue;
    ++parts;
    const std::string bytes = fake.files.Get(name);
    std::optional<ReadPacket> packet = ParsePacket(bytes, error);
    ASSERT_TRUE(packet) << name << error;
    EXPECT_LE(packet->payload.size(), kMaxBoardTableBytes) << name;
    std::optional<NetStandings> part;
    EXPECT_EQ(StandingsRefusal(packet->payload, packet->header, &part), std::nullopt) << name;
    ASSERT_TRUE(part) << name;
    EXPECT_EQ(part->players, 260000) << name;
    EXPECT_EQ(part->rows.size(), kNetTopRows) << name;
    size_t inTop = 0;
    for (const NetRow& r : part->rows) inTop += r.board == packet->header.to;
    EXPECT_EQ(inTop + part->own.size(), kMaxSheetPlayers) << name;
  }
  EXPECT_EQ(parts, members);
  std::vector<std::string> status = hub.Status();
  EXPECT_THAT(::testing::PrintToString(status),
              HasSubstr("Network standings of 2026-06: 260000 players on 26 boards, made 06-20-2026 12:00:00; here the top "
                        "1000 and this board's 0 below them"));
}

// binkd's busy flag: while binkd is in a session with the board nothing is
// written to its list; once free, the file is attached.
TEST(Outbound, BusyFlagIsWaitedForAndGivenBack) {
  platform::FakeEnv fake;
  std::string error;
  std::optional<NetSettings> s = ParseNetSettings(
      "Network Q\nAddress 2:1/1\nBBS B\nRole hub\nMember 1:1/2.3 p\nOutbound /o\nInbound /i\n", error);
  ASSERT_TRUE(s) << error;
  fake.files.AddDirectory("/o");
  fake.files.AddDirectory("/spool");
  const std::string flo = "/o.001/00010002.pnt/00000003.flo";
  const std::string bsy = "/o.001/00010002.pnt/00000003.bsy";
  fake.files.AddDirectory("/o.001/00010002.pnt");
  fake.files.Put(bsy, "binkd");
  // In the door a caller's key may wait meanwhile: the seconds are seconds.
  fake.link.PushIncoming("x");
  platform::Stopwatch waited(fake.clock);
  EXPECT_EQ(AttachFile(fake.files, fake.waiter, *s, FtnAddress{1, 1, 2, 3}, "/spool/a.qnp", "A", 3), AttachResult::kBusy);
  EXPECT_EQ(fake.waiter.waits, 3);
  EXPECT_DOUBLE_EQ(waited.Elapsed(), 3);
  EXPECT_FALSE(fake.files.Has(flo));
  EXPECT_FALSE(fake.files.Has("/spool/a.qnp"));
  EXPECT_EQ(fake.files.Get(bsy), "binkd");
  fake.files.Remove(bsy);
  fake.files.Put(flo, "#/var/mail/x.pkt");
  EXPECT_EQ(AttachFile(fake.files, fake.waiter, *s, FtnAddress{1, 1, 2, 3}, "/spool/a.qnp", "A"), AttachResult::kAttached);
  EXPECT_EQ(AttachFile(fake.files, fake.waiter, *s, FtnAddress{1, 1, 2, 3}, "/spool/a.qnp", "B"), AttachResult::kAttached);
  EXPECT_EQ(AttachFile(fake.files, fake.waiter, *s, FtnAddress{1, 1, 2, 3}, "/spool/b.qnp", "C"), AttachResult::kAttached);
  EXPECT_EQ(fake.files.Get(flo), "#/var/mail/x.pkt\n^/spool/a.qnp\n^/spool/b.qnp\n");
  EXPECT_EQ(fake.files.Get("/spool/a.qnp"), "B");
  EXPECT_FALSE(fake.files.Has(bsy));
  // A zone and point directory binkd has not made yet is made.
  EXPECT_EQ(AttachFile(fake.files, fake.waiter, *s, FtnAddress{3, 4, 5, 0}, "/spool/c.qnp", "D"), AttachResult::kAttached);
  EXPECT_EQ(fake.files.Get("/o.003/00040005.flo"), "^/spool/c.qnp\n");
}

// A file another program holds is tried again once a second, 25 times; a
// caller's key waiting in the door does not make the seconds shorter.
TEST(NetRetry, ASharingRefusalIsTriedAgainEverySecond) {
  struct Case {
    int refusals;
    bool succeeds;
  } cases[] = {{0, true}, {3, true}, {25, true}, {26, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusals);
    platform::FakeEnv fake;
    fake.link.PushIncoming("x");
    platform::Stopwatch waited(fake.clock);
    int tries = 0;
    auto op = [&] {
      if (++tries <= c.refusals) throw platform::RunTimeError(platform::kSharingRefused, "QUINTARA.DAT: locked");
      return tries;
    };
    if (c.succeeds) {
      EXPECT_EQ(NetRetried(fake.waiter, op), c.refusals + 1);
    } else {
      EXPECT_THROW(NetRetried(fake.waiter, op), platform::RunTimeError);
    }
    EXPECT_DOUBLE_EQ(waited.Elapsed(), std::min(c.refusals, 25));
  }
}

TEST(NetworkFlow, StatusTellsMembersLastPacketsHandsAndStandings) {
  June j;
  std::vector<std::string> hub = j.world["hub"].Net().Status();
  ASSERT_GE(hub.size(), 7u);
  EXPECT_EQ(hub[0], "Network QNET: this board is 1:1/1 \"Hub House\", the hub");
  EXPECT_EQ(hub[1], "This month, 2026-06: the network's hands (" + j.digest.substr(0, 12) + ")");
  EXPECT_EQ(hub[2], "  network hands for 2026-06: here");
  EXPECT_EQ(hub[3], "  network hands for 2026-07: here");
  EXPECT_EQ(hub[4], "Members:");
  EXPECT_THAT(hub[5], ::testing::MatchesRegex(
                         "  1:1/2 \"Second Board\": last packet scores #[0-9]+ for 2026-06 at 06-20-2026 12:00:00 \\(1 players\\)"));
  EXPECT_THAT(hub[6], HasSubstr("  1:1/3 \"Third Board\": last packet scores #"));
  EXPECT_EQ(hub[7], "Network standings of 2026-06: 2 players on 3 boards, made 06-20-2026 12:00:00");
  std::vector<std::string> two = j.world["two"].Net().Status();
  EXPECT_EQ(two[0], "Network QNET: this board is 1:1/2 \"Second Board\", a member; its hub is 1:1/1");
  EXPECT_THAT(two[4], ::testing::MatchesRegex("Hub 1:1/1: last packet standings #[0-9]+ at 06-20-2026 12:00:00 \\(standings of 2026-06, 2 players\\)"));
  j.world["two"].files.Put("in/qh_x.qnp", "junk");
  j.world["two"].Net().Toss();
  j.world["hub"].down = true;
  j.world["two"].League("06-01-2026", {Player("ANN", 1, 1, 1)});
  j.world["two"].Net().Send();
  two = j.world["two"].Net().Status();
  EXPECT_EQ(two[two.size() - 2], "  1 packets wait in binkd's outbound for 1:1/1");
  EXPECT_EQ(two.back(), "1 refused files in network/bad (see network/log)");
}

// binkd busy with the hub (a session under way) when a member's sheet is
// made: the packet waits in network/queue/ and the next run attaches it.
TEST(NetworkFlow, APacketForABusyBoardWaitsForTheNextRun) {
  June j;
  Board& two = j.world["two"];
  two.files.Put(BusyPath("out", 1, kHub), "binkd");
  two.League("06-01-2026", {Player("ANN", 650, 4, 5)});
  NetReport busy = two.Net().Send();
  EXPECT_EQ(busy.sent, 0);
  EXPECT_EQ(busy.waiting, 1);
  EXPECT_FALSE(two.files.Has(FloPath("out", 1, kHub)));
  EXPECT_THAT(two.Log(), HasSubstr("binkd is busy with 1:1/1: scores #"));
  // Nothing new to send, but the queue goes once binkd is done.
  two.files.Remove(BusyPath("out", 1, kHub));
  // The sheet has not changed since the last run, so the one packet sent can only be the queued
  // one.
  NetReport later = two.Net().Send();
  EXPECT_EQ(later.sent, 1) << ::testing::PrintToString(later.lines);
  // A file left in the queue would be attached again at the next run.
  EXPECT_TRUE(two.files.ListFiles(net_path::kQueue).empty());
  j.world.Deliver();
  j.world["hub"].Net().Toss();
  j.world["hub"].Net().Send();
  EXPECT_EQ(TableRows(j.world["hub"]), (std::vector<std::string>{"CAT@Third Board=700", "ANN@Second Board=650"}));
}

}  // namespace
