#include "web/league_snapshot.h"

#include <algorithm>
#include <memory>

#include "formats/champ_file.h"
#include "formats/file_names.h"
#include "formats/league_scores.h"
#include "formats/player_file.h"
#include "formats/text.h"
#include "platform/coding.h"
#include "platform/run_time_error.h"
#include "platform/waiter.h"

namespace {

using platform::Access;
using platform::File;
using platform::FileSystem;
using platform::RunTimeError;
using platform::Share;

constexpr int kTries = 25;
constexpr size_t kBlockRecords = 2048;

const std::string kChamps = ChampFileName(kGameFileName);
const std::string kPlayers = PlayerFileName(kGameFileName);
const std::string kClosingMark = ClosingMarkFileName(kGameFileName);
const std::string kFirstRunMark = FirstRunMarkFileName(kGameFileName);

bool Before(Score totalA, uint32_t recA, Score totalB, uint32_t recB) {
  return ::RanksBefore(RankRow{totalA, recA}, RankRow{totalB, recB});
}

enum class Outcome { kRead, kBusy, kFailed };

std::string ReadChampsRecord(FileSystem& files, Share share) {
  std::unique_ptr<File> file = files.Open(kChamps, Access::kRead, share);
  return platform::ReadRecord(*file, 1, kChampRecSize);
}

// The day the pages count as today: the clock's, while the clock is in the
// league's month; the month's last once the clock is past it (no visit has
// closed it yet).
void SetDay(LeagueSnapshot& s, const std::string& today) {
  const int last = DaysOf(s.month);
  std::optional<NetMonth> clockMonth = MonthOfDate(today);
  if (clockMonth && *clockMonth == s.month) {
    s.day = std::clamp(DatePartsOf(today).day, 1, last);
  } else if (clockMonth && *clockMonth > s.month) {
    s.day = last;
    s.monthOver = true;
  } else {
    s.day = 1;
  }
}

// One reading of the champions record, the player file and the champions
// record again: the reading stands when nothing changed the record (a roll-
// over, a day champion) while the players were read.
Outcome ReadOnce(FileSystem& files, Share share, const std::string& today, size_t limit, LeagueSnapshot& snapshot,
                 std::string& why) {
  if (!files.Exists(kChamps)) {
    why = "no league here: no " + kChamps + " in this directory (the door has not run here yet)";
    return Outcome::kFailed;
  }
  if (files.Exists(kFirstRunMark) || files.Exists(kClosingMark)) {
    why = "a roll-over of the league is under way or stopped before its end (" +
          (files.Exists(kClosingMark) ? kClosingMark : kFirstRunMark) + "); the next visit finishes it";
    return Outcome::kBusy;
  }
  const std::string before = ReadChampsRecord(files, share);
  if (before.size() != kChampRecSize) {
    why = kChamps + " holds no whole champions record";
    return Outcome::kFailed;
  }
  LeagueSnapshot s;
  s.champs = DecodeChamps(before);
  std::optional<NetMonth> month = MonthOfDate(s.champs.LastMonthDate);
  if (!month) {
    why = kChamps + " names no month (\"" + BlankControls(s.champs.LastMonthDate) + "\")";
    return Outcome::kFailed;
  }
  s.month = *month;

  TopOfStandings top(s.champs, limit);
  if (files.Exists(kPlayers)) {
    std::unique_ptr<File> players = files.Open(kPlayers, Access::kRead, share);
    const uint64_t count = platform::RecordCount(*players, kPlayerRecSize);
    for (uint64_t first = 1; first <= count; first += kBlockRecords) {
      const uint64_t n = std::min<uint64_t>(kBlockRecords, count - first + 1);
      const std::string block = players->ReadAt((first - 1) * kPlayerRecSize, n * kPlayerRecSize);
      // The file may have shrunk since it was measured: take what was read.
      const uint64_t whole = block.size() / kPlayerRecSize;
      for (uint64_t i = 0; i < whole; ++i) {
        top.Add(static_cast<uint32_t>(first + i), std::string_view(block).substr(i * kPlayerRecSize, kPlayerRecSize));
      }
      s.players += whole;
      if (whole < n) break;
    }
  }
  if (files.Exists(kClosingMark) || ReadChampsRecord(files, share) != before) {
    why = "the league changed while it was read (a roll-over or a new day champion)";
    return Outcome::kBusy;
  }
  s.top = top.Rows();
  SetDay(s, today);
  snapshot = std::move(s);
  return Outcome::kRead;
}

}  // namespace

void TopOfStandings::Add(uint32_t recNo, std::string_view record) {
  if (limit_ == 0) return;
  const Score month = platform::GetInt64(record, player_field::kMonthScore);
  const Score total = AddScores(month, DayChampBonus(champs_, recNo));
  // The heap's top is the row ranked last of those kept.
  auto later = [](const Kept& a, const Kept& b) { return Before(a.total, a.recNo, b.total, b.recNo); };
  if (heap_.size() == limit_) {
    if (!Before(total, recNo, heap_.front().total, heap_.front().recNo)) return;
    std::pop_heap(heap_.begin(), heap_.end(), later);
    heap_.back() = Kept{total, recNo, std::string(record)};
  } else {
    heap_.push_back(Kept{total, recNo, std::string(record)});
  }
  std::push_heap(heap_.begin(), heap_.end(), later);
}

std::vector<StandingsRow> TopOfStandings::Rows() const {
  std::vector<Kept> kept = heap_;
  std::sort(kept.begin(), kept.end(),
            [](const Kept& a, const Kept& b) { return Before(a.total, a.recNo, b.total, b.recNo); });
  std::vector<StandingsRow> rows;
  rows.reserve(kept.size());
  for (const Kept& k : kept) {
    StandingsRow row;
    row.recNo = k.recNo;
    row.player = DecodePlayer(k.record);
    row.bonus = DayChampBonus(champs_, k.recNo);
    row.total = k.total;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<LeagueSnapshot> ReadLeagueSnapshot(FileSystem& files, platform::Waiter& waiter, Share share,
                                                 const std::string& today, size_t limit, std::string& why) {
  for (int tries = 1;; ++tries) {
    LeagueSnapshot snapshot;
    Outcome outcome = Outcome::kFailed;
    try {
      outcome = ReadOnce(files, share, today, limit, snapshot, why);
    } catch (const RunTimeError& e) {
      // A node holds a file for its roll-over, or a file went between a
      // look and its open: both pass.
      if (e.number() != platform::kSharingRefused && e.number() != platform::kFileNotFound) {
        why = std::string("the league's files cannot be read: ") + e.what();
        return std::nullopt;
      }
      why = e.number() == platform::kSharingRefused ? "a node of the door holds the league's files"
                                                    : "a league file went while it was read";
      outcome = Outcome::kBusy;
    }
    if (outcome == Outcome::kRead) return snapshot;
    if (outcome == Outcome::kFailed) return std::nullopt;
    if (tries >= kTries) {
      why += " (" + std::to_string(kTries) + " tries a second apart)";
      return std::nullopt;
    }
    waiter.Wait(1.0);
  }
}
