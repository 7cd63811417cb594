// The caller's own record: finding it at start, opening the day, saving it,
// and the day and all-time champions it may take.
#include <algorithm>
#include <memory>
#include <string>

#include "door/door_session.h"
#include "door/sharing_retry.h"
#include "door/utilities.h"
#include "formats/champ_file.h"
#include "formats/player_file.h"
#include "league/league.h"
#include "league/league_file_access.h"
#include "league/league_file_names.h"
#include "league/league_text.h"
#include "platform/env.h"

using platform::Access;
using platform::File;

namespace {

platform::FileSystem& Files() { return *platform::env().files; }

PlayerRec NewPlayer() {
  PlayerRec p;
  p.PlayerName = Session.UserName;
  for (int day = 1; day <= 31; ++day) p.HandsAllowed[day] = static_cast<int16_t>(League.Settings.HandsPerDay);
  p.LastPlayed = std::string(10, ' ');
  return p;
}

// Opens a file for reading, nullptr when it is not there (removed by
// another node's roll-over between a look and the open). Outside the error
// handler: the caller's retry deals with a refusal.
std::unique_ptr<File> OpenIfThere(const std::string& path) {
  try {
    return Files().Open(path, Access::kRead, SharedMode());
  } catch (const platform::RunTimeError& e) {
    if (e.number() == platform::kFileNotFound) return nullptr;
    throw;
  }
}

// Whether `champs` (a whole record read just now) shows the month of the
// visit's record closed, or a closing mark shows it being closed.
bool MonthClosedIn(const ChampRec& champs, const std::string& mark, bool markThere) {
  const std::string& month = League.MonthDate;
  if (month.empty()) return false;  // no roll-over ran in this visit
  if (markThere && (mark.empty() || mark == month)) return true;
  return champs.LastMonthDate != month;
}

// The month check of a save, made while the player file is held; any
// refusal is thrown to the save's retry, which lets go of the player file
// before it waits, so a roll-over that holds the champions file and waits
// for the player file always gets it.
bool MonthClosedNow() {
  if (League.MonthDate.empty()) return false;
  std::string mark;
  bool markThere = false;
  if (std::unique_ptr<File> file = OpenIfThere(ClosingMarkFileName())) {
    markThere = true;
    mark = file->ReadAt(0, 10);
    if (mark.size() != 10) mark.clear();
  }
  std::unique_ptr<File> file = OpenIfThere(ChampFileName());
  std::string bytes = file ? platform::ReadRecord(*file, 1, kChampRecSize) : std::string();
  // Without a whole champions record only a mark tells.
  if (bytes.size() != kChampRecSize) return markThere && (mark.empty() || mark == League.MonthDate);
  return MonthClosedIn(DecodeChamps(bytes), mark, markThere);
}

// The caller's record number in `file`: the first record with the caller's
// name, or the record count + 1 (over a torn last record) when there is
// none.
uint64_t FindOrAppend(File& file, const std::string& key) {
  uint64_t found = 0;
  ForEachRecord(file, kPlayerRecSize, [&](uint64_t recNo, std::string_view bytes) {
    if (PlayerKey(bytes.substr(player_field::kPlayerName, kPlayerNameWidth)) != key) return true;
    found = recNo;
    return false;
  });
  if (found > 0) return found;
  return platform::RecordCount(file, kPlayerRecSize) + 1;
}

// Writes the caller's record. The player file is held exclusively (in
// multi-node operation) from the check to the write:
//  - the record at PlayerRecNo must still hold the caller's name; when it
//    does not (the record editor deleted a record before it, or the caller
//    is new), the caller's record is looked up by name and written where it
//    is, or appended, so no write ever lands on another player's record and
//    two new players appending at once get two records;
//  - when another node's roll-over has closed the month this visit's record
//    belongs to (or is closing it), nothing is written, now or later in the
//    visit: the record belongs to a month whose standings and summary are
//    made, and the new month's file must not receive it. The visit goes on
//    (in multi-node operation every visit ends before midnight, so this is
//    at most its last seconds).
void StoreCaller() {
  if (League.MonthClosed) return;
  const std::string key = PlayerKey(League.Player.PlayerName);
  const std::string bytes = EncodePlayer(League.Player);
  Guarded([&] {
    std::unique_ptr<File> file = Files().Open(PlayerFileName(), Access::kReadWrite, ExclusiveMode());
    if (MonthClosedNow()) {
      League.MonthClosed = true;
      return;
    }
    uint64_t recNo = League.PlayerRecNo > 0 ? static_cast<uint64_t>(League.PlayerRecNo) : 0;
    if (recNo == 0 || PlayerKey(platform::ReadRecord(*file, recNo, kPlayerRecSize).substr(0, kPlayerNameWidth)) != key) {
      recNo = FindOrAppend(*file, key);
    }
    platform::WriteRecord(*file, recNo, bytes);
    League.PlayerRecNo = static_cast<int32_t>(recNo);
  });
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
  ProcScope proc("FindPlayer", ProcScope::kReportOnly);
  const std::string key = PlayerKey(Session.UserName);
  std::unique_ptr<File> file = OpenLeagueFile(PlayerFileName(), Access::kReadWrite, SharedMode());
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
  ProcScope proc("OpenPlayerDay", ProcScope::kReportOnly);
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
    // A new player is appended (over a torn last record).
    StoreCaller();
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
  ProcScope proc("SavePlayer", ProcScope::kReportOnly);
  if (League.PlayerRecNo < 1) return;
  StoreCaller();
}

void UpdateChamps() {
  ProcScope proc("UpdateChamps", ProcScope::kReportOnly);
  const int day = League.PlayDay;
  if (day < 1 || day > 31) return;
  const PlayerRec& p = League.Player;
  if (League.MonthClosed) return;
  std::unique_ptr<File> file = OpenLeagueFile(ChampFileName(), Access::kReadWrite, ExclusiveMode());
  std::string record = Guarded([&] { return platform::ReadRecord(*file, 1, kChampRecSize); });
  ChampRec c = DecodeChamps(record);
  // A month closed under the visit keeps its champions: this visit's day
  // belongs to it. (The close holds this file while it runs.)
  if (record.size() == kChampRecSize) {
    std::string mark = ClosingMonth();
    bool markThere = !mark.empty() || LeagueFileExists(ClosingMarkFileName());
    if (MonthClosedIn(c, mark, markThere)) {
      League.MonthClosed = true;
      CloseLeagueFile(file);
      League.Champs = c;
      return;
    }
  }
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
