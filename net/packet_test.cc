#include "net/packet.h"

#include <gtest/gtest.h>

#include "net/net_notice.h"
#include "net/net_standings.h"
#include "net/net_table.h"
#include "net/net_text.h"
#include "net/score_sheet.h"

namespace {

PacketHeader Header() {
  PacketHeader h;
  h.kind = PacketKind::kScores;
  h.network = "QLEAGUE";
  h.month = NetMonth{2026, 6};
  h.from = FtnAddress{21, 1, 101, 0};
  h.to = FtnAddress{21, 1, 100, 0};
  h.sequence = 17;
  return h;
}

TEST(Packet, WrittenAndReadBack) {
  std::string payload = "Board: B\r\nHands: x\r\n";
  std::string bytes = EncodePacket(Header(), payload, "pw");
  EXPECT_EQ(bytes.substr(0, bytes.find("Checksum: ")),
            "QUINTARA NET 1\r\nKind: scores\r\nNetwork: QLEAGUE\r\nMonth: 2026-06\r\nFrom: 21:1/101\r\nTo: "
            "21:1/100\r\nSequence: 17\r\nLength: 20\r\n");
  std::string error;
  std::optional<ReadPacket> p = ParsePacket(bytes, error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->header, Header());
  EXPECT_EQ(p->payload, payload);
  EXPECT_TRUE(PacketChecksumHolds(*p, "pw"));
  EXPECT_FALSE(PacketChecksumHolds(*p, "other"));
}

// Every byte of a packet counts: one changed anywhere, the checksum fails or
// the packet no longer reads.
TEST(Packet, AnyChangedByteIsFound) {
  std::string bytes = EncodePacket(Header(), "Board: B\r\nHands: 0\r\nPlayer: 1\t1\t1\tA\r\n", "pw");
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string changed = bytes;
    changed[i] = static_cast<char>(changed[i] ^ 0x01);
    std::string error;
    std::optional<ReadPacket> p = ParsePacket(changed, error);
    EXPECT_TRUE(!p || !PacketChecksumHolds(*p, "pw")) << "byte " << i;
  }
}

TEST(Packet, MalformedPacketsSayWhy) {
  const std::string good = EncodePacket(Header(), "abc", "pw");
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  const Case cases[] = {
      {"empty", "", "not a packet of this network's form (no header)"},
      {"mail packet", std::string(600, '\0'), "not a packet of this network's form (no header)"},
      {"magic", replaced("QUINTARA NET 1", "QUINTARA NET 2"), "not a packet of this network's form"},
      {"order", replaced("Kind: scores\r\nNetwork: QLEAGUE", "Network: QLEAGUE\r\nKind: scores"), "a header line is missing or out of its place"},
      {"kind", replaced("Kind: scores", "Kind: \x1b[2J"), "unknown kind of packet \"[2J\""},
      {"month", replaced("Month: 2026-06", "Month: 2026-13"), "the month does not read as one"},
      {"from", replaced("From: 21:1/101", "From: 21:1"), "a board's address does not read as one"},
      {"sequence 0", replaced("Sequence: 17", "Sequence: 0"), "the sequence number does not read as one"},
      {"sequence huge", replaced("Sequence: 17", "Sequence: 99999999999999999999"), "the sequence number does not read as one"},
      {"length", replaced("Length: 3", "Length: 4"), "the payload is not as long as the header says"},
      {"too long", replaced("Length: 3", "Length: 1048577"), "the payload is larger than a packet of its kind may be"},
      {"short checksum", replaced("Checksum: ", "Checksum: 0"), "the checksum does not read as one"},
      {"extra", good + "x", "the payload is not as long as the header says"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParsePacket(c.bytes, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

TEST(ScoreSheet, WrittenAndReadBackWithNamesCleaned) {
  ScoreSheet sheet{"The Crystal Cave", std::string(64, 'a'), {{"JOHN DOE", 12345, 7, 9}, {"JANE", 0, 0, 0}}};
  std::string error;
  std::optional<ScoreSheet> back = DecodeScoreSheet(EncodeScoreSheet(sheet), NetMonth{2026, 6}, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, sheet);

  std::optional<ScoreSheet> cleaned =
      DecodeScoreSheet("Board:  Evil\x1b[2J BBS \r\nHands: " + std::string(64, 'f') +
                           "\r\nPlayer: 5\t1\t0\t\x1b[31mRED\x07  \t" + std::string(40, 'X') + "\r\n",
                       NetMonth{2026, 6}, error);
  ASSERT_TRUE(cleaned) << error;
  EXPECT_EQ(cleaned->board, "Evil [2J BBS");
  EXPECT_EQ(cleaned->players[0].name, "[31mRED    " + std::string(19, 'X'));
}

// Every rule of a sheet: the numbers' ranges (February of a leap year has 29
// days, ten hands a day at most) and the names.
TEST(ScoreSheet, EveryBrokenRuleIsRefused) {
  const std::string head = "Board: B\r\nHands: " + std::string(64, '0') + "\r\n";
  struct Case {
    const char* name;
    std::string payload;
    const char* error;  // "" for a sheet that is taken
  };
  const Case cases[] = {
      {"no board", "Hands: x\r\n", "sheet line 1: not the board's name"},
      {"empty board", "Board: \x01\r\n", "sheet line 1: the board's name is empty"},
      {"digest", "Board: B\r\nHands: ABC\r\n", "sheet line 2: not the digest of the month's hands"},
      {"no hands", "Board: B\r\n", "the sheet has no board's name or hands"},
      {"most", head + "Player: 922337203685477\t29\t290\tA\r\n", ""},
      {"score", head + "Player: 922337203685478\t1\t1\tA\r\n", "sheet line 3: the month score is out of range"},
      {"negative", head + "Player: -1\t1\t1\tA\r\n", "sheet line 3: the month score is out of range"},
      {"leading zero", head + "Player: 01\t1\t1\tA\r\n", "sheet line 3: the month score is out of range"},
      {"days", head + "Player: 1\t30\t1\tA\r\n", "sheet line 3: the days played are out of range"},
      {"wins", head + "Player: 1\t2\t21\tA\r\n", "sheet line 3: the hands won are out of range"},
      {"fields", head + "Player: 1\t2\t3\r\n", "sheet line 3: a player needs a score, days played, wins and a name"},
      {"empty name", head + "Player: 1\t2\t3\t \x7f \r\n", "sheet line 3: the player's name is empty"},
      {"twice", head + "Player: 1\t2\t3\tAnn\r\nPlayer: 1\t2\t3\t ANN\r\n", "sheet line 4: the player \"ANN\" comes twice"},
      {"other line", head + "Admin: yes\r\n", "sheet line 3: not a player"},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<ScoreSheet> sheet = DecodeScoreSheet(c.payload, NetMonth{2028, 2}, error);
    EXPECT_EQ(sheet.has_value(), std::string(c.error).empty()) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  std::string many = head;
  for (size_t i = 0; i <= kMaxSheetPlayers; ++i) many += "Player: 1\t1\t1\tP" + std::to_string(i) + "\r\n";
  std::string error;
  EXPECT_FALSE(DecodeScoreSheet(many, NetMonth{2028, 2}, error));
  EXPECT_EQ(error, "sheet line 10003: more than 10000 players");
}

TEST(NetStandings, MergedRankedWrittenAndReadBack) {
  FtnAddress a{21, 1, 101, 0}, b{21, 1, 102, 0};
  std::vector<BoardSheet> boards = {
      {a, {"Alpha", "", {{"ANN", 50, 2, 3}, {"BOB", 70, 3, 4}}}},
      {b, {"Beta", "", {{"CAT", 70, 1, 1}, {"ANN", 90, 4, 8}, {"DAN", 50, 1, 0}}}},
  };
  NetStandings s = MergeStandings("QLEAGUE", NetMonth{2026, 6}, FtnAddress{21, 1, 100, 0}, boards);
  ASSERT_EQ(s.rows.size(), 5u);
  std::vector<std::string> order;
  for (const NetRow& r : s.rows) order.push_back(r.name + "@" + s.BoardName(r.board));
  // Equal scores: board order, then the board's own order.
  EXPECT_EQ(order, (std::vector<std::string>{"ANN@Beta", "BOB@Alpha", "CAT@Beta", "ANN@Alpha", "DAN@Beta"}));
  EXPECT_EQ(s.boards, (std::vector<NetBoard>{{a, "Alpha", 2}, {b, "Beta", 3}}));

  s.made = "06-15-2026 12:00:00";
  NetStandings last = MergeStandings("QLEAGUE", NetMonth{2026, 5}, s.hub, {{b, {"Beta", "", {{"EVE", 9, 1, 1}}}}});
  s.champion = ChampionOf(last);
  ASSERT_TRUE(s.champion);
  EXPECT_EQ(s.champion->board, "Beta");
  EXPECT_EQ(s.champion->row.name, "EVE");
  EXPECT_FALSE(ChampionOf(MergeStandings("QLEAGUE", NetMonth{2026, 5}, s.hub, {})));

  std::string error;
  std::optional<NetStandings> back = DecodeStandings(EncodeStandings(s), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, s);
}

TEST(NetStandings, EveryBrokenRuleNamesItsLine) {
  const std::string head =
      "QUINTARA NETWORK STANDINGS 1\r\nNetwork: Q\r\nMonth: 2026-02\r\nHub: 1:1/1\r\nMade: 02-01-2026 10:00:00\r\n"
      "Board: 1:1/2\t2\tTwo\r\n";
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"magic", "QUINTARA\r\n", "standings line 1: not the network standings"},
      {"header", "QUINTARA NETWORK STANDINGS 1\r\nNetwork: Q\r\n", "the standings end before their header does"},
      {"month", "QUINTARA NETWORK STANDINGS 1\r\nNetwork: Q\r\nMonth: 26-02\r\n", "standings line 3: not the month"},
      {"board twice", head + "Board: 1:1/2\t0\tAgain\r\n", "standings line 7: a board comes twice"},
      {"board form", head + "Board: 1:1/3\tmany\tX\r\n", "standings line 7: a board needs its address, its players and its name"},
      {"stranger", head + "Player: 5\t1\t1\t1:1/9\tANN\r\n", "standings line 7: a player of a board that is not in the table"},
      {"order", head + "Player: 5\t1\t1\t1:1/2\tANN\r\nPlayer: 6\t1\t1\t1:1/2\tBOB\r\n", "standings line 8: a player out of rank order"},
      {"days", head + "Player: 5\t29\t1\t1:1/2\tANN\r\n", "standings line 7: a number is out of range"},
      {"address", head + "Player: 5\t2\t1\t1/2\tANN\r\n", "standings line 7: the board's address does not read as one"},
      {"name", head + "Player: 5\t2\t1\t1:1/2\t\x1b\r\n", "standings line 7: a player's name is empty"},
      {"board late", head + "Player: 5\t2\t1\t1:1/2\tANN\r\nBoard: 1:1/3\t0\tX\r\n", "standings line 8: a board after the players"},
      {"champion late", head + "Player: 5\t2\t1\t1:1/2\tANN\r\nChampion: 2026-01\t1\t1\t1\t1:1/2\tTwo\tX\r\n", "standings line 8: the champion out of its place"},
      {"unknown", head + "Note: hello\r\n", "standings line 7: a line of an unknown form"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodeStandings(c.text, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

// A board's part of the table: the board it is made for, the counts of the
// whole table, the top and the board's own players below it.
TEST(NetStandings, EveryBrokenRuleOfABoardsPartNamesItsLine) {
  const std::string head =
      "QUINTARA NETWORK STANDINGS 2\r\nNetwork: Q\r\nMonth: 2026-02\r\nHub: 1:1/1\r\nMade: 02-01-2026 10:00:00\r\n";
  const std::string counts = "For: 1:1/2\r\nPlayers: 9\t2\r\nBoard: 1:1/2\t5\tTwo\r\nBoard: 1:1/3\t4\tThree\r\n";
  const std::string top = head + counts + "Player: 50\t1\t1\t1:1/3\tCAT\r\nPlayer: 40\t1\t1\t1:1/3\tDAN\r\n";
  struct Case {
    const char* name;
    std::string text;
    const char* error;  // "" when it reads
  };
  const Case cases[] = {
      {"whole part", top + "Own: 3\t30\t1\t1\tANN\r\nOwn: 7\t30\t1\t1\tBOB\r\n", ""},
      {"no own rows", top, ""},
      {"no for", head + "Players: 9\t2\r\n", "standings line 6: not the board it is made for"},
      {"no counts", head + "For: 1:1/2\r\nBoard: 1:1/2\t5\tTwo\r\n", "standings line 7: not the table's players and boards"},
      {"header short", head + "For: 1:1/2\r\n", "the standings end before their header does"},
      {"more boards than counted", head + "For: 1:1/2\r\nPlayers: 9\t1\r\nBoard: 1:1/2\t5\tTwo\r\nBoard: 1:1/3\t4\tX\r\n",
       "standings line 9: too many boards"},
      {"more rows than counted", head + "For: 1:1/2\r\nPlayers: 1\t1\r\nBoard: 1:1/2\t5\tTwo\r\n"
                                         "Player: 5\t1\t1\t1:1/2\tA\r\nPlayer: 5\t1\t1\t1:1/2\tB\r\n",
       "standings line 10: too many players"},
      {"own rank within the top", top + "Own: 2\t30\t1\t1\tANN\r\n", "standings line 12: a player out of rank order"},
      {"own ranks going back", top + "Own: 5\t30\t1\t1\tANN\r\nOwn: 4\t30\t1\t1\tBOB\r\n",
       "standings line 13: a player out of rank order"},
      {"own above the top's score", top + "Own: 3\t45\t1\t1\tANN\r\n", "standings line 12: a player out of rank order"},
      {"own scores rising", top + "Own: 3\t30\t1\t1\tANN\r\nOwn: 4\t35\t1\t1\tBOB\r\n",
       "standings line 13: a player out of rank order"},
      {"own rank past the table", top + "Own: 10\t30\t1\t1\tANN\r\n",
       "standings line 12: a player of the board needs a rank, a score, days, wins and a name"},
      {"own of an unnamed board", head + "For: 1:1/4\r\nPlayers: 9\t2\r\nBoard: 1:1/2\t5\tTwo\r\nOwn: 3\t30\t1\t1\tANN\r\n",
       "standings line 9: a player of a board that is not in the table"},
      {"top after own", top + "Own: 3\t30\t1\t1\tANN\r\nPlayer: 10\t1\t1\t1:1/3\tEVE\r\n",
       "standings line 13: a player of the top after the board's own"},
      {"more players than counted", head + "For: 1:1/2\r\nPlayers: 2\t2\r\nBoard: 1:1/2\t5\tTwo\r\n"
                                            "Player: 5\t1\t1\t1:1/2\tA\r\nOwn: 2\t4\t1\t1\tB\r\nOwn: 3\t3\t1\t1\tC\r\n",
       "standings line 11: a player of the board needs a rank, a score, days, wins and a name"},
      {"own in the first version",
       "QUINTARA NETWORK STANDINGS 1\r\nNetwork: Q\r\nMonth: 2026-02\r\nHub: 1:1/1\r\nMade: x\r\nOwn: 3\t30\t1\t1\tANN\r\n",
       "standings line 6: a line of an unknown form"},
      {"larger than a board reads", top + std::string(kMaxBoardTableBytes, 'x'), "standings line 1: larger than a board's part of the table may be"},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<NetStandings> s = DecodeStandings(c.text, error);
    EXPECT_EQ(s.has_value(), std::string(c.error).empty()) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  std::string error;
  std::optional<NetStandings> s = DecodeStandings(top + "Own: 3\t30\t1\t1\tANN\r\n", error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->forBoard, (FtnAddress{1, 1, 2, 0}));
  EXPECT_EQ(s->players, 9);
  EXPECT_EQ(s->boardCount, 2);
  EXPECT_FALSE(s->Whole());
  EXPECT_EQ(s->own, (std::vector<NetRankedRow>{{3, NetRow{30, 1, 1, FtnAddress{1, 1, 2, 0}, "ANN"}}}));
}

// A whole table of the first version (a hub of an earlier release) reads as
// a part that holds every player.
TEST(NetStandings, TheFirstVersionReadsAsTheWholeTable) {
  const std::string v1 =
      "QUINTARA NETWORK STANDINGS 1\r\nNetwork: Q\r\nMonth: 2026-02\r\nHub: 1:1/1\r\nMade: 02-01-2026 10:00:00\r\n"
      "Board: 1:1/2\t1\tTwo\r\nBoard: 1:1/3\t1\tThree\r\nPlayer: 5\t1\t1\t1:1/3\tCAT\r\nPlayer: 4\t1\t1\t1:1/2\tANN\r\n";
  std::string error;
  std::optional<NetStandings> s = DecodeStandings(v1, error);
  ASSERT_TRUE(s) << error;
  EXPECT_FALSE(s->forBoard);
  EXPECT_EQ(s->players, 2);
  EXPECT_EQ(s->boardCount, 2);
  EXPECT_TRUE(s->Whole());
  EXPECT_EQ(s->rows.size(), 2u);
}

TEST(NetText, NumbersAndFields) {
  EXPECT_EQ(NetNumber("0", 0, 5), 0);
  EXPECT_EQ(NetNumber("5", 0, 5), 5);
  EXPECT_EQ(NetNumber("6", 0, 5), std::nullopt);
  EXPECT_EQ(NetNumber("05", 0, 5), std::nullopt);
  EXPECT_EQ(NetNumber("+5", 0, 5), std::nullopt);
  EXPECT_EQ(NetNumber("", 0, 5), std::nullopt);
  EXPECT_EQ(NetNumber("9223372036854775808", 0, INT64_MAX), std::nullopt);
  EXPECT_EQ(NetSequence("9223372036854775807"), 9223372036854775807ull);
  EXPECT_EQ(TabFields("a\tb\tc\td", 3), (std::vector<std::string_view>{"a", "b", "c\td"}));
  EXPECT_EQ(TabFields("a\tb", 3), std::nullopt);
  EXPECT_EQ(CleanNetName("  a\tb\r\n", 30), "a b");
  EXPECT_EQ(CleanNetName("abc   def", 4), "abc");
}

}  // namespace

namespace {

// A notice names each packet refused as old: its kind, month, sequence and
// the newer one held.
TEST(NetNotice, WrittenAndReadBackAndEveryBrokenLineNamed) {
  const std::vector<NetRefusal> refusals = {{PacketKind::kScores, "2026-06", 17, 90}, {PacketKind::kStandings, "", 5, 6}};
  const std::string text = EncodeNotice(refusals);
  EXPECT_EQ(text, "Old: scores\t2026-06\t17\t90\r\nOld: standings\t-\t5\t6\r\n");
  std::string error;
  std::optional<std::vector<NetRefusal>> back = DecodeNotice(text, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, refusals);
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  std::string many;
  for (size_t i = 0; i <= kMaxNoticeLines; ++i) many += "Old: scores\t2026-06\t1\t2\r\n";
  const Case cases[] = {
      {"form", "Refused: scores\r\n", "notice line 1: not a refusal (kind, month, sequence, the sequence held)"},
      {"kind", "Old: gossip\t-\t1\t2\r\n", "notice line 1: unknown kind of packet"},
      {"month", "Old: scores\t2026-13\t1\t2\r\n", "notice line 1: the month does not read as one"},
      {"not newer", "Old: scores\t2026-06\t2\t2\r\n", "notice line 1: the sequences do not read as a refused one and a newer one"},
      {"no number", "Old: scores\t2026-06\tx\t2\r\n", "notice line 1: the sequences do not read as a refused one and a newer one"},
      {"too many", many, "notice line 101: more than 100 refusals"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(DecodeNotice(c.text, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

}  // namespace
