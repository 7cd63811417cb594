// The first visit of a new day does the day's work; the first visit of a
// new month closes the old month: day-champion bonuses, the summary file,
// last month's and the all-time champion, and a fresh player file and hands.
//
// Between nodes: every roll-over runs under the exclusive open of the
// champions file, and decides what to do only after reading the record
// again under that lock, so of all the nodes whose first visit of a new day
// starts at the same moment one does the day's work and the others find it
// done. The champions file is only ever written in place, so that lock
// always stands for the one file every node opens.
//
// Against a door that stops half-way (killed, a failed write): every step
// writes whole records or whole files, and each roll-over ends with one
// write of the champions record that makes it done; what comes before it is
// safe to do again. The month's close keeps the month's players under their
// own name until then:
//   1. the closing mark (game name + ".CLM") names the month being closed;
//   2. the player file is renamed to the closing players (".CLP"), so no
//      save of the old month can reach the new month's file;
//   3. the summary, the new month's hands and the emptied who-is-online
//      file are written whole, each replacing what an earlier try wrote;
//   4. the champions record is written: the month is closed;
//   5. the closing players and the mark are removed.
// A start that finds the mark naming the month the champions record still
// holds continues that close from step 2; a mark naming an earlier month
// belongs to a close that was done, and its files are removed.
//
// Only a missing champions file makes a first run. Its mark (game name +
// ".TMP") is written before the file is created and removed after the
// record, so a first run that stopped is run again, while an empty or torn
// champions file without it is damaged: a new record takes its place and
// the month's players stay. A month is closed only when the record names a
// real month before the current one; a record naming anything else is taken
// for this month's.
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "door/door_session.h"
#include "door/output.h"
#include "door/screen_display.h"
#include "door/sharing_retry.h"
#include "door/utilities.h"
#include "door/visit_log.h"
#include "formats/champ_file.h"
#include "formats/league_scores.h"
#include "formats/player_file.h"
#include "formats/summary_file.h"
#include "league/league.h"
#include "league/league_file_access.h"
#include "league/league_file_names.h"
#include "league/league_network.h"
#include "league/league_text.h"
#include "league/month_hands.h"
#include "platform/coding.h"
#include "platform/env.h"
#include "screens/screen_names.h"

using platform::Access;
using platform::File;

namespace {

platform::FileSystem& Files() { return *platform::env().files; }

// Where the month of a stored date "MM-DD-YYYY" stands against today's.
enum class StoredMonth {
  kEarlier,  // a real month before the current one: it is closed
  kCurrent,
  kNotReal,  // not a real date, or a month later than today's
};

StoredMonth StoredMonthOf(const std::string& date) {
  auto digits = [&date](size_t from, size_t count) -> int {
    int value = 0;
    for (size_t i = from; i < from + count; ++i) {
      if (date[i] < '0' || date[i] > '9') return -1;
      value = value * 10 + (date[i] - '0');
    }
    return value;
  };
  if (date.size() != 10 || date[2] != '-' || date[5] != '-') return StoredMonth::kNotReal;
  const int month = digits(0, 2), day = digits(3, 2), year = digits(6, 4);
  if (month < 1 || month > 12 || year < 1 || day < 1 || day > DaysInMonthOf(month, year)) return StoredMonth::kNotReal;
  const int stored = year * 12 + month;
  const int current = TodayYear() * 12 + TodayMonth();
  if (stored < current) return StoredMonth::kEarlier;
  if (stored == current) return StoredMonth::kCurrent;
  return StoredMonth::kNotReal;
}

// The first of the current month, "MM-01-YYYY", as a new champions record
// holds it.
std::string FirstOfMonth(const std::string& today) {
  return today.substr(0, 2) + "-01-" + (today.size() >= 10 ? today.substr(6, 4) : std::string());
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
  c.LastMonthDate = FirstOfMonth(today);
  c.AllTimeName = "Nobody";
  c.AllTimeDate = today;
  ClearDayChamps(c);
  c.LastDay = static_cast<int16_t>(League.Today);
  return c;
}

// The champions record written in place, in one write, through the
// exclusive handle the roll-over holds.
void WriteChamps(File& file, const ChampRec& c) {
  std::string bytes = EncodeChamps(c);
  Guarded([&] { platform::WriteRecord(file, 1, bytes); });
}

// Counts this node's stretches inside the roll-over's exclusive opens. A
// caller who hangs up while one is shown the waiting screen ends the visit
// from inside it: the end unwinds through here (the files are closed by
// their owners) and the roll-over is marked unfinished (see ExitSequence).
struct RollOverHold {
  RollOverHold() : exceptions(std::uncaught_exceptions()) { ++League.RollOverHolds; }
  ~RollOverHold() {
    --League.RollOverHolds;
    if (std::uncaught_exceptions() > exceptions) League.RollOverUnfinished = true;
  }
  int exceptions;
  RollOverHold(const RollOverHold&) = delete;
  RollOverHold& operator=(const RollOverHold&) = delete;
};

// The screen that asks the caller to wait goes out before the work it
// stands for, which waits for nothing until it is done.
void ShowWaitingScreen() {
  DisplayScreen(screens::kPleaseWait, true);
  ShowNow();
}

void ResetOnline() { OnLineCreate(League.Player, League.Online); }

bool HandsMissing() {
  std::unique_ptr<File> file = OpenLeagueReader(HandsFileName());
  if (!file) return true;
  uint64_t size = Guarded([&] { return file->Size(); });
  CloseLeagueFile(file);
  return size == 0;
}

void ShuffleHands() {
  ShowWaitingScreen();
  ShuffleMonth();
}

// The whole player records of a player file; "" when it does not exist.
std::string ReadPlayerRecords(const std::string& path) {
  if (!LeagueFileExists(path)) return std::string();
  return Guarded([&] { return platform::ReadWholeFile(Files(), path, SharedMode()); });
}

void WriteClosingMark(const std::string& month) {
  Guarded([&] { platform::ReplaceWholeFile(Files(), ClosingMarkFileName(), month + "\r\n"); });
}

// The records of a player file's bytes, a torn last one dropped.
std::vector<std::string> Records(const std::string& bytes) {
  std::vector<std::string> out;
  for (size_t at = 0; at + kPlayerRecSize <= bytes.size(); at += kPlayerRecSize) out.push_back(bytes.substr(at, kPlayerRecSize));
  return out;
}

// Puts the month's players under the closing name. The player file is held
// exclusively while it is renamed, so a save in progress either lands
// before the rename or finds the closing mark afterwards. Records found in
// a player file beside closing players that are already there (written
// after an earlier try stopped) replace their namesakes or join them.
void GatherClosingPlayers() {
  const std::string players = PlayerFileName();
  const std::string closing = ClosingPlayersFileName();
  if (!LeagueFileExists(players)) return;
  std::unique_ptr<File> file = OpenLeagueFile(players, Access::kReadWrite, ExclusiveMode());
  if (!LeagueFileExists(closing)) {
    Guarded([&] { Files().Rename(players, closing); });
    CloseLeagueFile(file);
    return;
  }
  std::string late;
  ForEachRecord(*file, kPlayerRecSize, [&](uint64_t, std::string_view bytes) {
    late.append(bytes);
    return true;
  });
  if (!late.empty()) {
    std::vector<std::string> held =
        Records(Guarded([&] { return platform::ReadWholeFile(Files(), closing, ExclusiveMode()); }));
    for (const std::string& record : Records(late)) {
      std::string key = PlayerKey(std::string_view(record).substr(player_field::kPlayerName, kPlayerNameWidth));
      bool replaced = false;
      for (std::string& old : held) {
        if (PlayerKey(std::string_view(old).substr(player_field::kPlayerName, kPlayerNameWidth)) != key) continue;
        old = record;
        replaced = true;
        break;
      }
      if (!replaced) held.push_back(record);
    }
    std::string merged;
    for (const std::string& record : held) merged += record;
    Guarded([&] { platform::ReplaceWholeFile(Files(), closing, merged); });
  }
  Guarded([&] { Files().Remove(players); });
  CloseLeagueFile(file);
}

// A closing mark found at a roll-over: a mark for an earlier month belongs
// to a close that was done and only lost its clean-up; a mark for the
// champions record's month belongs to a close that stopped half-way, which
// the roll-over continues, or, when no close is due any more (the clock was
// set back), undoes by putting the month's players back.
void SettleClosingMark(const ChampRec& champs, bool closeDue, bool monthReal) {
  if (!LeagueFileExists(ClosingMarkFileName())) return;
  const std::string mark = ClosingMonth();
  // A mark that does not read as a month (damaged by hand), or a champions
  // record whose month is not a real one, keeps the players: the mark is
  // taken for this month's.
  if (mark.empty() || mark == champs.LastMonthDate || !monthReal) {
    if (closeDue) return;
    GatherClosingPlayers();  // a player file written since joins them
    if (LeagueFileExists(ClosingPlayersFileName())) {
      Guarded([&] { Files().Rename(ClosingPlayersFileName(), PlayerFileName()); });
    }
  } else {
    RemoveLeagueFile(ClosingPlayersFileName());
  }
  RemoveLeagueFile(ClosingMarkFileName());
}

// The first run: a champions file without a byte, just created by this
// node's exclusive open (or left so by a first run that stopped before its
// last step, its mark still there). The record is written last and the mark
// removed after it, so a first run that stops half-way is simply run again.
void FirstRun(File& champsFile, const std::string& today) {
  RemoveLeagueFile(PlayerFileName());
  RemoveLeagueFile(ClosingPlayersFileName());
  RemoveLeagueFile(ClosingMarkFileName());
  ShuffleHands();
  // Emptied in place rather than deleted: it is the file every node keeps
  // open through a visit.
  ResetOnline();
  ChampRec champs = NewChamps(today);
  WriteChamps(champsFile, champs);
  RemoveLeagueFile(FirstRunMarkFileName());
  League.Champs = champs;
  League.RollOver = RollOverKind::kFirstRun;
}

// Reads the closing players: pays the day champions' bonuses into the
// ranking, writes the summary file, takes last month's and the all-time
// champion from the month's winner and clears the day champions, all in
// `champs` (read under the exclusive open the caller holds). The players
// are read, never rewritten: they are removed once the month is closed.
void SummariseMonth(ChampRec& champs) {
  std::string summary;
  bool anyPlayer = false;
  RankRow winner;
  std::string winnerName;
  std::unique_ptr<File> players;
  if (LeagueFileExists(ClosingPlayersFileName())) {
    players = OpenLeagueFile(ClosingPlayersFileName(), Access::kRead, ExclusiveMode());
  }
  if (players) {
    ForEachRecord(*players, kPlayerRecSize, [&](uint64_t recNo, std::string_view bytes) {
      namespace f = player_field;
      SummaryRec s;
      s.PlayerName = platform::GetText(bytes, f::kPlayerName, kPlayerNameWidth);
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
    CloseLeagueFile(players);
  }

  Guarded([&] { platform::ReplaceWholeFile(Files(), SummaryFileName(), summary); });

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

void CloseMonth(File& champsFile, ChampRec& champs) {
  ShowWaitingScreen();
  if (ClosingMonth() != champs.LastMonthDate) WriteClosingMark(champs.LastMonthDate);
  GatherClosingPlayers();
  // The closing month's final sheet for the network, from the closing
  // players before they are summed up.
  SendNetworkSheet(champs.LastMonthDate, [] { return ReadPlayerRecords(ClosingPlayersFileName()); });
  SummariseMonth(champs);
  ShuffleMonth();
  ResetOnline();
  WriteChamps(champsFile, champs);  // the month is closed
  RemoveLeagueFile(ClosingPlayersFileName());
  RemoveLeagueFile(ClosingMarkFileName());
  League.RollOver = RollOverKind::kNewMonth;
}

// The roll-over under the exclusive open of the champions file: everything
// is decided on the record as it stands now.
void RollOverUnderLock(const std::string& today) {
  RollOverHold hold;
  // Only a missing champions file makes a first run; an empty or torn one
  // is damaged and is repaired without touching the month's other files.
  const bool missing = !LeagueFileExists(ChampFileName());
  if (missing) {
    Guarded([&] {
      platform::ReplaceWholeFile(Files(), FirstRunMarkFileName(), "Temp File For Multi-Node Maintenance.\r\n");
    });
  }
  std::unique_ptr<File> champsFile = OpenLeagueFile(ChampFileName(), Access::kReadWrite, ExclusiveMode());
  uint64_t size = Guarded([&] { return champsFile->Size(); });
  const bool firstRunMarked = LeagueFileExists(FirstRunMarkFileName());
  if (size == 0 && (missing || firstRunMarked)) {
    FirstRun(*champsFile, today);
    CloseLeagueFile(champsFile);
    return;
  }
  // A mark left by a first run that stopped after its record was written.
  if (firstRunMarked) RemoveLeagueFile(FirstRunMarkFileName());
  std::string bytes = Guarded([&] { return platform::ReadRecord(*champsFile, 1, kChampRecSize); });
  ChampRec champs;
  if (bytes.size() == kChampRecSize) {
    champs = DecodeChamps(bytes);
  } else {
    // A champions file without a whole record: a fresh record takes its
    // place; the month's players and hands are kept.
    champs = NewChamps(today);
    WriteChamps(*champsFile, champs);
    WriteDoorNote(ChampFileName() + " held no whole champions record (" + std::to_string(size) +
                  " bytes): a new one is written; the month's players, hands and summary are kept");
  }

  const bool newDay = League.Today != champs.LastDay;
  const StoredMonth stored = StoredMonthOf(champs.LastMonthDate);
  const bool newMonth = newDay && stored == StoredMonth::kEarlier;
  SettleClosingMark(champs, newMonth, stored != StoredMonth::kNotReal);
  if (newDay && stored == StoredMonth::kNotReal) {
    // Not a month that can be closed: the record is taken for this month's,
    // its date set to the first of it (written with the day below).
    WriteDoorNote(ChampFileName() + " names the month \"" + BlankControls(champs.LastMonthDate) +
                  "\", not a real month before this one: it is taken for this month (" + FirstOfMonth(today) +
                  "); the month's players, the day champions, last month's and the all-time champion are kept");
    champs.LastMonthDate = FirstOfMonth(today);
  }
  if (newMonth) {
    CloseMonth(*champsFile, champs);
  } else {
    if (HandsMissing()) ShuffleHands();
    if (newDay) {
      // The who-is-online list starts empty every day; emptied before the
      // day is marked, so a stop in between empties it again.
      ResetOnline();
      champs.LastDay = static_cast<int16_t>(League.Today);
      WriteChamps(*champsFile, champs);
      League.RollOver = RollOverKind::kNewDay;
      // The month so far, as the new day finds it, for the network.
      SendNetworkSheet(champs.LastMonthDate, [] { return ReadPlayerRecords(PlayerFileName()); });
    }
  }
  CloseLeagueFile(champsFile);
  League.Champs = champs;
}

}  // namespace

std::string ClosingMonth() {
  std::unique_ptr<File> file = OpenLeagueReader(ClosingMarkFileName());
  if (!file) return std::string();
  std::string month = Guarded([&] { return file->ReadAt(0, 10); });
  CloseLeagueFile(file);
  return month.size() == 10 ? month : std::string();
}

void DailyMaintenance() {
  ProcScope proc("DailyMaintenance");
  League.Today = TodayDay();
  League.PlayDay = League.Today;
  League.RollOver = RollOverKind::kNone;
  League.MonthClosed = false;

  // Most visits find the day opened already: a shared read tells, and the
  // exclusive roll-over runs only when something may be due.
  bool done = ReadChampsFile(League.Champs) && League.Champs.LastDay == League.Today && !HandsMissing() &&
              !LeagueFileExists(ClosingMarkFileName()) && !LeagueFileExists(FirstRunMarkFileName());
  if (!done) RollOverUnderLock(TodayDate());
  League.MonthDate = League.Champs.LastMonthDate;
}
