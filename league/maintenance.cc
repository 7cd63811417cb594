// The first visit of a new day does the day's work; the first visit of a
// new month closes the old month: day-champion bonuses, the summary file,
// last month's and the all-time champion, and a fresh player file and hands.
#include <memory>

#include "door/door_session.h"
#include "door/error_trap.h"
#include "door/output.h"
#include "door/utilities.h"
#include "game/game.h"
#include "league/champ_file.h"
#include "league/league.h"
#include "league/league_files.h"
#include "league/player_file.h"
#include "league/summary_file.h"
#include "platform/coding.h"
#include "platform/env.h"

using platform::Access;
using platform::File;

namespace {

std::string ChampsFile() { return LeagueFileName(".CHP"); }
std::string PlayerFile() { return LeagueFileName(".DAT"); }
std::string SummaryFile() { return LeagueFileName(".RES"); }
std::string HandsFile() { return LeagueFileName(".HND"); }

int MonthOf(const std::string& date) {
  return date.size() >= 2 ? static_cast<int>(NumericValueRounded(date.substr(0, 2))) : 0;
}

void ClearDayChamps(ChampRec& c) {
  for (int day = 1; day <= 31; ++day) {
    c.DayChampRecNo[day] = 0;
    c.DayChampName[day] = "Nobody Yet";
    c.DayChampScore[day] = 0;
  }
}

ChampRec NewChamps(const std::string& today) {
  ChampRec c;
  c.LastMonthName = "No Champ";
  c.LastMonthDate = today.substr(0, 2) + "-01-" + (today.size() >= 10 ? today.substr(6, 4) : std::string());
  c.AllTimeName = "Nobody";
  c.AllTimeDate = today;
  ClearDayChamps(c);
  c.LastDay = static_cast<int16_t>(League.Today);
  return c;
}

void WriteNewChampsFile(const ChampRec& c) {
  platform::FileSystem& files = *platform::env().files;
  std::string bytes = EncodeChamps(c);
  Guarded([&] { platform::ReplaceWholeFile(files, ChampsFile(), bytes); });
  Session.ShareRetries = 0;
}

void ShuffleNewHands() {
  RemoveLeagueFile(HandsFile());
  ShuffleMonth();
}

void ResetOnline() {
  OnLineCreate(League.Player, League.Online);
  Session.CurrentProc = "DailyMaintenance";
}

bool HandsMissing() {
  std::unique_ptr<File> file = OpenLeagueReader(HandsFile());
  if (!file) return true;
  uint64_t size = Guarded([&] { return file->Size(); });
  CloseLeagueFile(file);
  return size == 0;
}

// Closes the month in `champs` (read under the exclusive open the caller
// holds): pays the day champions' bonuses into the ranking, writes the
// summary file, takes last month's and the all-time champion from the
// month's winner and clears the day champions. The player file is read,
// not rewritten: it is deleted once the month is closed, and left as it was
// the month can be closed again if the door stops half-way.
void CloseMonth(File& players, ChampRec& champs) {
  std::string summary;
  bool anyPlayer = false;
  RankRow winner;
  std::string winnerName;
  ForEachRecord(players, kPlayerRecSize, [&](uint64_t recNo, std::string_view bytes) {
    namespace f = player_field;
    SummaryRec s;
    s.PlayerName = std::string(bytes.substr(f::kPlayerName, kPlayerNameWidth));
    s.MonthScore = platform::GetInt64(bytes, f::kMonthScore);
    for (int day = 1; day <= 31; ++day) {
      if (champs.DayChampRecNo[day] != static_cast<int64_t>(recNo)) continue;
      s.DaysWon += static_cast<char>('0' + day / 10);
      s.DaysWon += static_cast<char>('0' + day % 10);
      s.Bonus += 5000 * kScoreUnit;
    }
    s.DaysPlayed = platform::GetInt16(bytes, f::kDaysPlayed);
    s.Wins = platform::GetInt16(bytes, f::kWins);
    s.FreeHands = platform::GetInt16(bytes, f::kFreeHands);
    if (s.MonthScore > 0) summary += EncodeSummary(s);
    // The winner: the highest total, the earliest record among equals.
    RankRow row{AddScores(s.MonthScore, s.Bonus), static_cast<uint32_t>(recNo)};
    if (!anyPlayer || RanksBefore(row, winner)) {
      winner = row;
      winnerName = s.PlayerName;
      anyPlayer = true;
    }
    return true;
  });

  platform::FileSystem& files = *platform::env().files;
  Guarded([&] { platform::ReplaceWholeFile(files, SummaryFile(), summary); });

  const std::string today = TodayDate();
  if (anyPlayer) {
    champs.LastMonthName = winnerName;
    champs.LastMonthScore = ChampPoints(winner.value);
    if (champs.LastMonthScore > champs.AllTimeScore) {
      champs.AllTimeName = winnerName;
      champs.AllTimeScore = champs.LastMonthScore;
      champs.AllTimeDate = today;
    }
  } else {
    // Nobody played: no champion rather than a blank record's name.
    champs.LastMonthName = "No Champ";
    champs.LastMonthScore = 0;
  }
  champs.LastMonthDate = today;
  ClearDayChamps(champs);
  champs.LastDay = static_cast<int16_t>(League.Today);
}

}  // namespace

void DailyMaintenance() {
  Session.CurrentProc = "DailyMaintenance";
  League.Today = TodayDay();
  League.PlayDay = League.Today;
  const std::string today = TodayDate();

  if (!LeagueFileExists(ChampsFile())) {
    RemoveLeagueFile(PlayerFile());
    League.Champs = NewChamps(today);
    WriteNewChampsFile(League.Champs);
    DisplayScreen(40, true);
    ShuffleNewHands();
    RemoveLeagueFile(LeagueFileName(".OLN"));
    ResetOnline();
    return;
  }

  if (!ReadChampsFile(League.Champs)) {
    // A champions file without a whole record: a fresh record takes its
    // place; the month's players and hands are kept.
    League.Champs = NewChamps(today);
    WriteNewChampsFile(League.Champs);
  }

  if (HandsMissing()) {
    DisplayScreen(40, true);
    ShuffleMonth();
  }
  if (League.Today == League.Champs.LastDay) return;

  // New day. The record is read again under the exclusive open: another
  // node may have opened the day since it was read above.
  std::unique_ptr<File> champsFile = OpenLeagueFile(ChampsFile(), Access::kReadWrite, ExclusiveMode());
  ChampRec champs = DecodeChamps(Guarded([&] { return platform::ReadRecord(*champsFile, 1, kChampRecSize); }));
  if (champs.LastDay == League.Today) {
    CloseLeagueFile(champsFile);
    League.Champs = champs;
    return;
  }
  const bool newMonth = MonthOf(champs.LastMonthDate) != TodayMonth();
  if (!newMonth) {
    champs.LastDay = static_cast<int16_t>(League.Today);
    std::string bytes = EncodeChamps(champs);
    Guarded([&] { platform::WriteRecord(*champsFile, 1, bytes); });
    CloseLeagueFile(champsFile);
    League.Champs = champs;
    ResetOnline();
    return;
  }

  // New month: the day's mark is written with the closed month, so a door
  // stopped half-way leaves the month to be closed by the next visit.
  DisplayScreen(40, true);
  Session.CurrentProc = "DailyMaintenance";
  RemoveLeagueFile(SummaryFile());
  std::unique_ptr<File> players = OpenLeagueFile(PlayerFile(), Access::kReadWrite, ExclusiveMode());
  CloseMonth(*players, champs);
  std::string bytes = EncodeChamps(champs);
  Guarded([&] { platform::WriteRecord(*champsFile, 1, bytes); });
  // Removed while it is still held, so no node appends to the old month.
  Guarded([&] { platform::env().files->Remove(PlayerFile()); });
  CloseLeagueFile(players);
  CloseLeagueFile(champsFile);
  League.Champs = champs;
  ResetOnline();
  ShuffleNewHands();
}
