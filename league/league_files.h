// Helpers the league's files share: their names, the open modes of single-
// and multi-node operation, and the arithmetic and text pieces of the
// league's screens and files.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "league/league_state.h"
#include "platform/files.h"

// Opens a league file under the error handler (a refusal is retried).
std::unique_ptr<platform::File> OpenLeagueFile(const std::string& path, platform::Access access,
                                               platform::Share share);
// Closes `file` (the sharing retries of its operations are given back as
// each one goes through: see Guarded).
void CloseLeagueFile(std::unique_ptr<platform::File>& file);
bool LeagueFileExists(const std::string& path);
// Removes the file when it exists.
void RemoveLeagueFile(const std::string& path);

// a + b, the nearest value a score holds when the sum does not fit.
Score AddScores(Score a, Score b);
// 5,000 points (as a score) for each day 1 to 31 whose champion is `recNo`.
Score DayChampBonus(const ChampRec& champs, int64_t recNo);

// The text cut to `width` characters and padded with blanks to it.
std::string Field(std::string_view text, size_t width);
// The text preceded by blanks to `width` characters; a longer text is kept
// whole.
std::string RightAligned(std::string_view text, size_t width);
// A score as whole points with thousands commas.
std::string ScoreText(Score score);
// A whole number with thousands commas.
std::string PointsText(int64_t value);
// Whole numbers of a count as digits (no blank for the sign).
std::string CountText(int64_t value);
// Round half to even of x / 2, for the centring of the league's lines.
int HalfRoundedEven(int x);

// Calls visit(recNo, bytes) for records 1 to the record count of `file`, in
// order, reading a block of records at a time; a torn record at the end is
// not visited. visit returns false to stop.
template <class Visit>
void ForEachRecord(platform::File& file, size_t recordSize, Visit&& visit);

// Today's date "MM-DD-YYYY": the visit's date (VisitDate), which a visit
// keeps past midnight.
std::string TodayDate();

#include "door/error_trap.h"

template <class Visit>
void ForEachRecord(platform::File& file, size_t recordSize, Visit&& visit) {
  constexpr size_t kBlockRecords = 2048;
  uint64_t count = Guarded([&] { return platform::RecordCount(file, recordSize); });
  for (uint64_t first = 1; first <= count; first += kBlockRecords) {
    uint64_t n = std::min<uint64_t>(kBlockRecords, count - first + 1);
    std::string block = Guarded([&] { return file.ReadAt((first - 1) * recordSize, n * recordSize); });
    // The file may have shrunk since it was measured: visit what was read.
    uint64_t whole = block.size() / recordSize;
    for (uint64_t i = 0; i < whole; ++i) {
      std::string_view bytes(block.data() + i * recordSize, recordSize);
      if (!visit(first + i, bytes)) return;
    }
    if (whole < n) return;
  }
}

// A value right-aligned in `width` columns. A value wider than its column
// drops its thousands commas when that makes it fit, and is shown as
// `width` asterisks when even its digits do not fit, so a line's columns
// never move.
std::string FitRight(std::string_view text, size_t width);

// Opens a league file for reading only, shared in multi-node operation;
// nullptr when it does not exist (a reader never creates a league file).
std::unique_ptr<platform::File> OpenLeagueReader(const std::string& path);
// Reads the champions record into `champs`; false (and `champs` as it was)
// when the file does not exist or holds no whole record.
bool ReadChampsFile(ChampRec& champs);

// A (record number, sort value) row of the league's rankings.
struct RankRow {
  Score value = 0;
  uint32_t recNo = 0;
};
// Highest value first, equal values in record order: the order of a bubble
// sort that swaps neighbours only when the first is strictly lower.
inline bool RanksBefore(const RankRow& a, const RankRow& b) {
  return a.value != b.value ? a.value > b.value : a.recNo < b.recNo;
}
