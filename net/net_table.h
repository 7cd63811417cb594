// The network table of one month, ranked without holding every player in
// memory: the boards' sheets are added one at a time, in the order that
// breaks ties, and the table keeps of each player its score until the
// ranking and its rank after it; names are kept for the top of the table
// alone. A board's part of the table (net/net_standings.h) is then made from
// it and that board's sheet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/net_standings.h"
#include "net/score_sheet.h"

class NetTable {
 public:
  // `ranks`: every player's rank is kept for the boards' parts; without
  // it the table knows its top alone (last month's champion).
  NetTable(std::string network, const NetMonth& month, const FtnAddress& hub, size_t topRows = kNetTopRows,
           bool ranks = true);

  // One board's players, in its sheet's order. Boards come in the order
  // that breaks ties of equal scores; a board comes once.
  void Add(const FtnAddress& board, const std::string& name, const std::vector<NetPlayer>& players);
  // Ranks every player added; after the last Add.
  void Rank();

  int64_t Players() const { return players_; }
  size_t BoardCount() const { return boards_.size(); }
  bool Has(const FtnAddress& board) const;
  // The top of the table, ranked from 1.
  const std::vector<NetRow>& Top() const { return top_; }
  // The first of the table, when it has a player.
  std::optional<NetChampion> Champion() const;

  // The part `board` receives: the top, the boards it names and `board`,
  // and `players` (the board's sheet as it was added; none for a board
  // without one) ranked below the top. No champion and no "made" time.
  NetStandings PartFor(const FtnAddress& board, const std::vector<NetPlayer>& players) const;

 private:
  struct Board {
    FtnAddress address;
    std::string name;
    int players = 0;
    // Until Rank: the board's scores, highest first (equal ones in sheet
    // order), and the sheet position of each.
    std::vector<int64_t> scores;
    std::vector<uint32_t> positions;
    // After Rank: the rank of each player by sheet position.
    std::vector<uint32_t> ranks;
  };
  struct Candidate {
    int64_t score;
    uint32_t board;
    uint32_t position;
    NetRow row;
  };
  static bool Before(const Candidate& a, const Candidate& b);
  const Board* Find(const FtnAddress& address) const;

  std::string network_;
  NetMonth month_;
  FtnAddress hub_;
  size_t topRows_;
  bool keepRanks_;
  int64_t players_ = 0;
  std::vector<Board> boards_;
  std::vector<Candidate> heap_;  // the best topRows_ so far, the worst first
  std::vector<NetRow> top_;
  std::vector<uint32_t> topBoards_;  // the board of each top row
  bool ranked_ = false;
};

// One board's sheet for the merge.
struct BoardSheet {
  FtnAddress address;
  ScoreSheet sheet;
};
// The part of the table of `boards` (in the order that breaks ties) that
// `forBoard` receives, for a handful of boards held in memory (the hub's
// merge reads its sheets one by one through the table above). The result has no
// champion and no "made" time.
NetStandings MergeStandings(const std::string& network, const NetMonth& month, const FtnAddress& hub,
                            const std::vector<BoardSheet>& boards, std::optional<FtnAddress> forBoard = std::nullopt);
