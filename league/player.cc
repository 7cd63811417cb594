// The caller's own record: finding it at start, opening the day, saving it,
// and the day and all-time champions it may take.
#include <algorithm>
#include <memory>

#include "door/door_session.h"
#include "door/error_trap.h"
#include "door/utilities.h"
#include "league/champ_file.h"
#include "league/league.h"
#include "league/league_files.h"
#include "league/player_file.h"

using platform::Access;
using platform::File;

namespace {

std::string PlayerFile() { return LeagueFileName(".DAT"); }

PlayerRec NewPlayer() {
  PlayerRec p;
  p.PlayerName = Session.UserName;
  for (int day = 1; day <= 31; ++day) p.HandsAllowed[day] = static_cast<int16_t>(League.Settings.HandsPerDay);
  p.LastPlayed = std::string(10, ' ');
  return p;
}

void WritePlayerAt(int64_t recNo) {
  std::unique_ptr<File> file = OpenLeagueFile(PlayerFile(), Access::kReadWrite, SharedMode());
  std::string bytes = EncodePlayer(League.Player);
  Guarded([&] { platform::WriteRecord(*file, static_cast<uint64_t>(recNo), bytes); });
  CloseLeagueFile(file);
}

}  // namespace

bool HandsUsedUp(const PlayerRec& p, int day) {
  if (day < 1 || day > 31) return true;
  // A day holds 10 hands; counts beyond that (a hand-edited record) never
  // let play run past them.
  int allowed = std::min<int>(p.HandsAllowed[day], 10);
  return p.HandsPlayed[day] >= allowed;
}

void FindPlayer() {
  const std::string key = PlayerKey(Session.UserName);
  std::unique_ptr<File> file = OpenLeagueFile(PlayerFile(), Access::kReadWrite, SharedMode());
  int64_t found = 0;
  std::string record;
  ForEachRecord(*file, kPlayerRecSize, [&](uint64_t recNo, std::string_view bytes) {
    if (PlayerKey(bytes.substr(player_field::kPlayerName, kPlayerNameWidth)) != key) return true;
    found = static_cast<int64_t>(recNo);
    record.assign(bytes);
    return false;
  });
  CloseLeagueFile(file);
  if (found > 0) {
    League.PlayerRecNo = static_cast<int32_t>(found);
    League.Player = DecodePlayer(record);
  } else {
    League.PlayerRecNo = 0;
    League.Player = NewPlayer();
  }
}

void OpenPlayerDay() {
  PlayerRec& p = League.Player;
  const std::string today = TodayDate();
  const int day = League.PlayDay;
  const bool dayInRange = day >= 1 && day <= 31;
  if (dayInRange && !p.DayPlayed[day]) {
    ++p.DaysPlayed;
    p.LastPlayed = today;
    p.DayPlayed[day] = true;
    p.ExtraDays = 0;
    League.CanPlayToday = true;
    if (League.PlayerRecNo == 0) {
      // Appended: a torn record at the end is written over.
      std::unique_ptr<File> file = OpenLeagueFile(PlayerFile(), Access::kReadWrite, ExclusiveMode());
      uint64_t count = Guarded([&] { return platform::RecordCount(*file, kPlayerRecSize); });
      League.PlayerRecNo = static_cast<int32_t>(count + 1);
      std::string bytes = EncodePlayer(p);
      Guarded([&] { platform::WriteRecord(*file, count + 1, bytes); });
      CloseLeagueFile(file);
    } else {
      WritePlayerAt(League.PlayerRecNo);
    }
  } else if (HandsUsedUp(p, day)) {
    if (p.LastPlayed != today) {
      p.ExtraDays = 0;
      p.LastPlayed = today;
    }
    League.CanPlayToday = false;
  } else {
    League.CanPlayToday = dayInRange;
  }

  League.MissedDays = 0;
  League.AheadDays = 0;
  const int lastDay = std::min(DaysInMonth(), 31);
  for (int i = 1; i <= std::min(League.Today, 31); ++i) {
    if (!p.DayPlayed[i]) ++League.MissedDays;
    if (i != League.Today && !HandsUsedUp(p, i)) ++League.MissedDays;
  }
  for (int i = std::max(League.Today + 1, 1); i <= lastDay; ++i) {
    if (!p.DayPlayed[i]) ++League.AheadDays;
  }
}

void SavePlayer() {
  if (League.PlayerRecNo < 1) return;
  WritePlayerAt(League.PlayerRecNo);
}

void UpdateChamps() {
  const int day = League.PlayDay;
  if (day < 1 || day > 31) return;
  const PlayerRec& p = League.Player;
  std::unique_ptr<File> file = OpenLeagueFile(LeagueFileName(".CHP"), Access::kReadWrite, ExclusiveMode());
  ChampRec c = DecodeChamps(Guarded([&] { return platform::ReadRecord(*file, 1, kChampRecSize); }));
  bool changed = false;
  if (p.DayScore[day] > c.DayChampScore[day]) {
    c.DayChampRecNo[day] = League.PlayerRecNo;
    c.DayChampName[day] = p.PlayerName;
    c.DayChampScore[day] = p.DayScore[day];
    changed = true;
  } else if (p.DayScore[day] == c.DayChampScore[day]) {
    c.DayChampRecNo[day] = 0;
    c.DayChampName[day] = "Player's Tied";
    changed = true;
  }
  // Compared as the whole points the file holds, so a score beyond its
  // range takes the record once and is not replaced by an equal one.
  if (ChampPoints(p.MonthScore) > c.AllTimeScore) {
    c.AllTimeName = p.PlayerName;
    c.AllTimeScore = ChampPoints(p.MonthScore);
    c.AllTimeDate = TodayDate();
    changed = true;
  }
  if (changed) {
    std::string bytes = EncodeChamps(c);
    Guarded([&] { platform::WriteRecord(*file, 1, bytes); });
  }
  CloseLeagueFile(file);
  League.Champs = c;
}
