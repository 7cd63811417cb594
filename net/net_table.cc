#include "net/net_table.h"

#include <algorithm>
#include <numeric>
#include <queue>

NetTable::NetTable(std::string network, const NetMonth& month, const FtnAddress& hub, size_t topRows, bool ranks)
    : network_(std::move(network)), month_(month), hub_(hub), topRows_(topRows), keepRanks_(ranks) {}

bool NetTable::Before(const Candidate& a, const Candidate& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.board != b.board) return a.board < b.board;
  return a.position < b.position;
}

void NetTable::Add(const FtnAddress& address, const std::string& name, const std::vector<NetPlayer>& players) {
  const auto index = static_cast<uint32_t>(boards_.size());
  Board board;
  board.address = address;
  board.name = name;
  board.players = static_cast<int>(players.size());
  board.positions.resize(players.size());
  std::iota(board.positions.begin(), board.positions.end(), 0u);
  std::stable_sort(board.positions.begin(), board.positions.end(),
                   [&](uint32_t a, uint32_t b) { return players[a].score > players[b].score; });
  if (keepRanks_) {
    board.scores.reserve(players.size());
    for (uint32_t position : board.positions) board.scores.push_back(players[position].score);
  }

  // The board's players best first: once one does not make the top, none
  // after it does.
  for (uint32_t position : board.positions) {
    const NetPlayer& p = players[position];
    Candidate c{p.score, index, position, {}};
    if (heap_.size() >= topRows_) {
      if (topRows_ == 0 || !Before(c, heap_.front())) break;
      std::pop_heap(heap_.begin(), heap_.end(), Before);
      heap_.pop_back();
    }
    c.row = NetRow{p.score, p.days, p.wins, address, p.name};
    heap_.push_back(std::move(c));
    std::push_heap(heap_.begin(), heap_.end(), Before);
  }
  players_ += static_cast<int64_t>(players.size());
  if (!keepRanks_) std::vector<uint32_t>().swap(board.positions);
  boards_.push_back(std::move(board));
}

void NetTable::Rank() {
  // Every board's list is in rank order already: a merge of the lists.
  struct Head {
    int64_t score;
    uint32_t board;
    uint32_t at;
  };
  auto after = [](const Head& a, const Head& b) {
    if (a.score != b.score) return a.score < b.score;
    return a.board > b.board;
  };
  std::priority_queue<Head, std::vector<Head>, decltype(after)> heads(after);
  for (uint32_t i = 0; i < boards_.size(); ++i) {
    Board& b = boards_[i];
    b.ranks.assign(b.scores.size(), 0);
    if (!b.scores.empty()) heads.push(Head{b.scores[0], i, 0});
  }
  uint32_t rank = 0;
  while (!heads.empty()) {
    Head h = heads.top();
    heads.pop();
    Board& b = boards_[h.board];
    b.ranks[b.positions[h.at]] = ++rank;
    if (++h.at < b.scores.size()) heads.push(Head{b.scores[h.at], h.board, h.at});
  }
  for (Board& b : boards_) {
    std::vector<int64_t>().swap(b.scores);
    std::vector<uint32_t>().swap(b.positions);
  }
  std::sort(heap_.begin(), heap_.end(), Before);
  top_.clear();
  top_.reserve(heap_.size());
  topBoards_.clear();
  for (Candidate& c : heap_) {
    topBoards_.push_back(c.board);
    top_.push_back(std::move(c.row));
  }
  std::vector<Candidate>().swap(heap_);
  ranked_ = true;
}

const NetTable::Board* NetTable::Find(const FtnAddress& address) const {
  for (const Board& b : boards_) {
    if (b.address == address) return &b;
  }
  return nullptr;
}

bool NetTable::Has(const FtnAddress& board) const { return Find(board) != nullptr; }

std::optional<NetChampion> NetTable::Champion() const {
  if (top_.empty()) return std::nullopt;
  return NetChampion{month_, top_.front(), boards_[topBoards_.front()].name};
}

NetStandings NetTable::PartFor(const FtnAddress& address, const std::vector<NetPlayer>& players) const {
  NetStandings s;
  s.network = network_;
  s.month = month_;
  s.hub = hub_;
  s.forBoard = address;
  s.players = players_;
  s.boardCount = static_cast<int64_t>(boards_.size());
  s.rows = top_;
  const Board* own = Find(address);
  std::vector<bool> named(boards_.size(), false);
  for (uint32_t index : topBoards_) named[index] = true;
  if (own) named[static_cast<size_t>(own - boards_.data())] = true;
  for (size_t i = 0; i < boards_.size(); ++i) {
    if (named[i]) s.boards.push_back(NetBoard{boards_[i].address, boards_[i].name, boards_[i].players});
  }
  if (own && ranked_ && keepRanks_ && players.size() == own->ranks.size()) {
    for (size_t position = 0; position < players.size(); ++position) {
      const uint32_t rank = own->ranks[position];
      if (rank <= top_.size()) continue;
      const NetPlayer& p = players[position];
      s.own.push_back(NetRankedRow{rank, NetRow{p.score, p.days, p.wins, address, p.name}});
    }
    std::sort(s.own.begin(), s.own.end(), [](const NetRankedRow& a, const NetRankedRow& b) { return a.rank < b.rank; });
  }
  return s;
}

NetStandings MergeStandings(const std::string& network, const NetMonth& month, const FtnAddress& hub,
                            const std::vector<BoardSheet>& boards, std::optional<FtnAddress> forBoard) {
  NetTable table(network, month, hub);
  for (const BoardSheet& b : boards) table.Add(b.address, b.sheet.board, b.sheet.players);
  table.Rank();
  const FtnAddress to = forBoard.value_or(hub);
  std::vector<NetPlayer> players;
  for (const BoardSheet& b : boards) {
    if (b.address == to) players = b.sheet.players;
  }
  return table.PartFor(to, players);
}
