#include "net/net_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/net_settings.h"

namespace {

const FtnAddress kHub{1, 1, 1, 0}, kTwo{1, 1, 2, 0}, kThree{1, 1, 3, 0}, kStranger{1, 1, 9, 0};
const NetMonth kJune{2026, 6};

std::string Text(int64_t rank, const NetRow& r) {
  return std::to_string(rank) + " " + r.name + "@" + FtnAddressText(r.board) + "=" + std::to_string(r.score);
}

// The top of a table, ranked.
std::vector<std::string> Order(const NetTable& table) {
  std::vector<std::string> out;
  for (size_t i = 0; i < table.Top().size(); ++i) out.push_back(Text(static_cast<int64_t>(i + 1), table.Top()[i]));
  return out;
}

struct Boards {
  std::vector<NetPlayer> hub, two, three;
};

NetTable Made(const Boards& b, size_t top) {
  NetTable table("QNET", kJune, kHub, top);
  table.Add(kHub, "Hub House", b.hub);
  table.Add(kTwo, "Second Board", b.two);
  table.Add(kThree, "Third Board", b.three);
  table.Rank();
  return table;
}

// Ranks: the highest score first; equal scores in the order the boards came
// (the hub, then the members as listed) and then in each sheet's order. A
// table with a top of any size ranks every player the same.
TEST(NetTable, RanksByScoreThenBoardOrderThenSheetOrder) {
  const Boards boards{{{"HAL", 500, 1, 1}, {"HUB2", 900, 1, 1}},
                      {{"ANN", 500, 1, 1}, {"BOB", 900, 1, 1}, {"ZED", 0, 0, 0}},
                      {{"CAT", 900, 1, 1}, {"ANN", 500, 1, 1}, {"DAN", 700, 1, 1}}};
  const std::vector<std::string> whole = {
      "1 HUB2@1:1/1=900", "2 BOB@1:1/2=900", "3 CAT@1:1/3=900", "4 DAN@1:1/3=700",
      "5 HAL@1:1/1=500",  "6 ANN@1:1/2=500", "7 ANN@1:1/3=500", "8 ZED@1:1/2=0",
  };
  EXPECT_EQ(Order(Made(boards, 100)), whole);
  for (size_t top : {0u, 1u, 2u, 3u, 5u, 7u, 8u}) {
    NetTable table = Made(boards, top);
    EXPECT_EQ(Order(table), std::vector<std::string>(whole.begin(), whole.begin() + static_cast<long>(top))) << top;
    EXPECT_EQ(table.Players(), 8) << top;
    // Each board's players below the top, with their ranks in the whole.
    std::vector<std::string> below;
    for (const auto& [address, players] :
         {std::pair{kHub, boards.hub}, std::pair{kTwo, boards.two}, std::pair{kThree, boards.three}}) {
      NetStandings part = table.PartFor(address, players);
      EXPECT_EQ(part.rows, table.Top()) << top;
      for (const NetRankedRow& r : part.own) below.push_back(Text(r.rank, r.row));
    }
    std::sort(below.begin(), below.end());
    std::vector<std::string> expected(whole.begin() + static_cast<long>(top), whole.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(below, expected) << top;
  }
  std::optional<NetChampion> champion = Made(boards, 1).Champion();
  ASSERT_TRUE(champion);
  EXPECT_EQ(champion->row.name, "HUB2");
  EXPECT_EQ(champion->board, "Hub House");
  EXPECT_FALSE(NetTable("QNET", kJune, kHub).Champion());
}

// A board's part names the boards of the top and the board itself, with
// every board's count; a board without a sheet gets the top alone.
TEST(NetTable, APartNamesItsBoardsAndCountsTheWholeTable) {
  const Boards boards{{}, {{"ANN", 50, 1, 1}, {"BOB", 40, 1, 1}}, {{"CAT", 90, 1, 1}, {"DAN", 10, 1, 1}}};
  NetTable table = Made(boards, 1);
  struct Case {
    const char* name;
    FtnAddress board;
    std::vector<NetPlayer> players;
    std::vector<NetBoard> named;
    std::vector<int64_t> ranks;
  };
  const Case cases[] = {
      {"member below the top", kTwo, boards.two, {{kTwo, "Second Board", 2}, {kThree, "Third Board", 2}}, {2, 3}},
      {"member at the top", kThree, boards.three, {{kThree, "Third Board", 2}}, {4}},
      {"hub without players", kHub, boards.hub, {{kHub, "Hub House", 0}, {kThree, "Third Board", 2}}, {}},
      {"board without a sheet", kStranger, {}, {{kThree, "Third Board", 2}}, {}},
      {"another sheet than the one ranked", kTwo, {{"ANN", 50, 1, 1}}, {{kTwo, "Second Board", 2}, {kThree, "Third Board", 2}}, {}},
  };
  for (const Case& c : cases) {
    NetStandings part = table.PartFor(c.board, c.players);
    EXPECT_EQ(part.forBoard, c.board) << c.name;
    EXPECT_EQ(part.players, 4) << c.name;
    EXPECT_EQ(part.boardCount, 3) << c.name;
    EXPECT_EQ(part.boards, c.named) << c.name;
    std::vector<int64_t> ranks;
    for (const NetRankedRow& r : part.own) ranks.push_back(r.rank);
    EXPECT_EQ(ranks, c.ranks) << c.name;
    EXPECT_FALSE(part.Whole()) << c.name;
    part.made = "06-20-2026 12:00:00";
    std::string error;
    std::optional<NetStandings> back = DecodeStandings(EncodeStandings(part), error);
    ASSERT_TRUE(back) << c.name << ": " << error;
    EXPECT_EQ(*back, part) << c.name;
  }
}

// The largest part a board can receive: a full top of the longest rows and
// a board of as many players as a sheet holds, all with the longest names
// and scores, stays within what a board reads.
TEST(NetTable, TheLargestPartFitsWhatABoardReads) {
  const FtnAddress far{32767, 32767, 32767, 32767};
  NetTable table("QNET-LONGEST-NAM", kJune, kHub);
  auto sheet = [](const std::string& prefix, int64_t score) {
    std::vector<NetPlayer> players;
    for (size_t i = 0; i < kMaxSheetPlayers; ++i) {
      std::string name = prefix + std::to_string(i);
      name.resize(kNetPlayerNameMax, 'X');
      players.push_back(NetPlayer{name, score - static_cast<int64_t>(i % 7), 30, 300});
    }
    return players;
  };
  std::vector<NetPlayer> top = sheet("T", kMaxNetScore), own = sheet("O", kMaxNetScore - 100);
  table.Add(far, std::string(kNetBbsNameMax, 'B'), top);
  const FtnAddress member{32767, 32767, 32766, 32767};
  table.Add(member, std::string(kNetBbsNameMax, 'C'), own);
  table.Rank();
  NetStandings part = table.PartFor(member, own);
  part.made = "06-30-2026 23:59:59";
  part.champion = NetChampion{NetMonth{2026, 5}, part.rows[0], std::string(kNetBbsNameMax, 'B')};
  part.champion->row.days = 31;
  ASSERT_EQ(part.rows.size(), kNetTopRows);
  ASSERT_EQ(part.own.size(), kMaxSheetPlayers);
  const std::string text = EncodeStandings(part);
  EXPECT_LE(text.size(), kMaxBoardTableBytes);
  std::string error;
  EXPECT_TRUE(DecodeStandings(text, error)) << error;
}

}  // namespace
