// The league's read-only screens: the standings with the champions, one
// day's score card, the day champions of the month and last month's summary.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "door/door_session.h"
#include "door/key_reading.h"
#include "door/line_editor.h"
#include "door/output.h"
#include "door/screen_display.h"
#include "door/sharing_retry.h"
#include "door/utilities.h"
#include "formats/league_scores.h"
#include "formats/player_file.h"
#include "formats/summary_file.h"
#include "league/league.h"
#include "league/league_file_access.h"
#include "league/league_file_names.h"
#include "league/league_text.h"
#include "net/net_spool.h"
#include "net/packet.h"
#include "net/net_standings.h"
#include "platform/coding.h"
#include "platform/env.h"
#include "platform/files.h"
#include "screens/screen_names.h"

using platform::File;

namespace {

void ClearScreen() { DisplayAt("", 1, 1, 16, 0); }

// The ranking of a whole file: one (value, record number) row per record,
// highest value first, equal values in record order.
std::vector<RankRow> RankFile(File& file, size_t recordSize, const std::function<Score(uint64_t, std::string_view)>& value) {
  std::vector<RankRow> rows;
  rows.reserve(static_cast<size_t>(Guarded([&] { return platform::RecordCount(file, recordSize); })));
  ForEachRecord(file, recordSize, [&](uint64_t recNo, std::string_view bytes) {
    rows.push_back({value(recNo, bytes), static_cast<uint32_t>(recNo)});
    return true;
  });
  std::sort(rows.begin(), rows.end(), RanksBefore);
  return rows;
}

std::string ReadRecordBytes(File& file, uint64_t recNo, size_t recordSize) {
  return Guarded([&] { return platform::ReadRecord(file, recNo, recordSize); });
}

// Shows `count` lines, `perPage` a page, from row firstRow + 1 on. Between
// pages screen 19 asks for a key: "A" ends the list (false); any other key
// blanks the prompt and the list rows from clearFrom to 21.
bool ShowPages(size_t count, int perPage, int firstRow, int clearFrom, const std::function<void(size_t, int)>& show) {
  for (size_t i = 0; i < count; ++i) {
    int position = static_cast<int>(i % static_cast<size_t>(perPage)) + 1;
    show(i, firstRow + position);
    bool pageFull = position == perPage;
    if (pageFull && i + 1 < count) {
      DisplayScreen(screens::kHelpPagePrompt, false);
      if (Upper(GetKey(kAnyKey)) == "A") return false;
      DisplayAt(std::string(28, ' '), 23, 26, -1, -1);
      ClearLine(clearFrom, 1, 21);
    }
  }
  return true;
}

void EndOfList(int blankCol, int blankWidth) {
  DisplayScreen(screens::kEndOfList, false);
  GetKey(kAnyKey);
  DisplayAt(std::string(static_cast<size_t>(blankWidth), ' '), 23, blankCol, -1, -1);
}

// "<label>is <name> with <score>" centred on the row.
void ShowChampionLine(int row, const std::string& label, const std::string& name, int32_t score) {
  std::string trimmed = Trim(name);
  std::string points = PointsText(score);
  int length = static_cast<int>(label.size() + 3 + trimmed.size() + 6 + points.size());
  DisplayAt(label, row, std::max(1, HalfRoundedEven(80 - length)), 14, -1);
  DisplayHere("is ", 12, -1);
  DisplayHere(trimmed, 11, -1);
  DisplayHere(" with ", 12, -1);
  DisplayHere(points, 11, -1);
}

int TitleColumn(int offset) { return std::max(1, offset); }

}  // namespace

void ShowChampions() {
  ProcScope proc("ShowChampions");
  DisplayScreen(screens::kStandings, true);
  const ChampRec& champs = League.Champs;
  ShowChampionLine(3, "All Time Champion ", champs.AllTimeName, champs.AllTimeScore);
  ShowChampionLine(5, "Last Months Champion ", champs.LastMonthName, champs.LastMonthScore);

  std::unique_ptr<File> file = OpenLeagueReader(PlayerFileName());
  std::vector<RankRow> rows;
  if (file) {
    rows = RankFile(*file, kPlayerRecSize, [&](uint64_t recNo, std::string_view bytes) {
      Score month = platform::GetInt64(bytes, player_field::kMonthScore);
      return AddScores(month, DayChampBonus(champs, static_cast<int64_t>(recNo)));
    });
  }
  const int today = League.Today;
  bool finished = ShowPages(rows.size(), 12, 9, 10, [&](size_t i, int row) {
    PlayerRec p = DecodePlayer(ReadRecordBytes(*file, rows[i].recNo, kPlayerRecSize));
    Score bonus = DayChampBonus(champs, rows[i].recNo);
    DisplayAt(FormatRank(static_cast<int>(i + 1), 1, 0), row, 1, 15, -1);
    DisplayHere(Field(p.PlayerName, 21), 14, -1);
    DisplayHere(FitRight(ScoreText(p.MonthScore), 12), 15, -1);
    DisplayHere(FitRight(ScoreText(bonus), 9), -1, -1);
    DisplayHere(FitRight(ScoreText(AddScores(p.MonthScore, bonus)), 11), -1, -1);
    DisplayHere(FitRight(CountText(p.Wins), 4), 14, -1);
    DisplayHere(FitRight(CountText(p.DaysPlayed), 7), -1, -1);
    Score todayScore = today >= 1 && today <= 31 ? p.DayScore[today] : 0;
    DisplayHere(FitRight(ScoreText(todayScore), 10), 15, -1);
  });
  if (file) CloseLeagueFile(file);
  if (finished) EndOfList(25, 29);
}

bool ShowScoreCard() {
  ProcScope proc("ShowScoreCard");
  DisplayScreen(screens::kScoreCardDay, false);
  int todayDay = TodayDay();
  Session.DisplayText = todayDay < 10 ? " " + std::to_string(todayDay) : std::to_string(todayDay);
  KeyBrd(13, 49, 15, 0, 2, kDigits, 1);
  const int64_t day = NumericValueRounded(Session.LastKey);
  if (day < 1 || day > DaysInMonth() || day > 31) {
    DisplayScreen(screens::kScoreCardBadDay, false);
    return false;
  }
  ClearScreen();
  const std::string dayText = MonthName(0) + " " + DaySymbol(static_cast<int>(day));
  const int length = static_cast<int>(2 + dayText.size() + 12 + 1);
  DisplayAt("* ", 1, TitleColumn(40 - length / 2), 12, -1);
  DisplayHere(dayText, 14, -1);
  DisplayHere(" Score Card ", 15, -1);
  DisplayHere("*", 12, -1);
  DisplayScreen(screens::kScoreCardHeads, false);

  std::unique_ptr<File> file = OpenLeagueReader(PlayerFileName());
  std::vector<RankRow> rows;
  const size_t offset = player_field::kDayScore + 8 * static_cast<size_t>(day);
  if (file) {
    rows = RankFile(*file, kPlayerRecSize, [&](uint64_t, std::string_view bytes) { return platform::GetInt64(bytes, offset); });
  }
  bool finished = ShowPages(rows.size(), 17, 4, 6, [&](size_t i, int row) {
    std::string bytes = ReadRecordBytes(*file, rows[i].recNo, kPlayerRecSize);
    PlayerRec p = DecodePlayer(bytes);
    Score score = p.DayScore[static_cast<size_t>(day)];
    DisplayAt(FormatRank(static_cast<int>(i + 1), 0, 3), row, 18, 15, -1);
    DisplayHere(Field(p.PlayerName, 24), 14, -1);
    DisplayHere(FitRight(score > 0 ? ScoreText(score) : std::string("Not Played"), 14), 15, -1);
  });
  if (file) CloseLeagueFile(file);
  if (finished) EndOfList(26, 28);
  return true;
}

void ShowMonthlyChamps() {
  ProcScope proc("ShowMonthlyChamps");
  ClearScreen();
  const std::string month = MonthName(0);
  const int length = static_cast<int>(std::string("* Monthly Champs For ").size() + month.size() + 2);
  DisplayAt("* ", 1, TitleColumn(40 - length / 2), 12, -1);
  DisplayHere("Monthly Champs ", 14, -1);
  DisplayHere("For ", 15, -1);
  DisplayHere(month, 14, -1);
  DisplayHere(" *", 12, -1);
  DisplayScreen(screens::kMonthlyChampsHeads, false);
  const int lastDay = DaysInMonth();
  const ChampRec& champs = League.Champs;
  for (int day = 1; day <= 31; ++day) {
    int row = 5 + (day - 1) / 2;
    int col = day % 2 == 1 ? 6 : 46;
    if (day > lastDay) {
      DisplayAt("Not Available", row, col + 1, 4, -1);
      continue;
    }
    DisplayAt(League.Player.DayPlayed[static_cast<size_t>(day)] ? std::string(" \xFE ") : std::string(3, ' '), row, col, 9, -1);
    DisplayHere(Field(champs.DayChampName[static_cast<size_t>(day)], 20), 14, -1);
    DisplayHere(FitRight(ScoreText(champs.DayChampScore[static_cast<size_t>(day)]), 10), 7, -1);
  }
  DisplayScreen(screens::kEndOfList, false);
  GetKey(kAnyKey);
}

void ShowMonthlySummary() {
  ProcScope proc("ShowMonthlySummary");
  ClearScreen();
  const std::string month = LastMonth();
  std::unique_ptr<File> file = OpenLeagueReader(SummaryFileName());
  if (!file) {
    const std::string head = "Monthly Summary For ";
    const std::string tail = " Not Available...";
    const int length = static_cast<int>(head.size() + month.size() + tail.size());
    DisplayAt(head, 12, TitleColumn(40 - (length + 1) / 2), 14, 0);
    DisplayHere(month, 15, -1);
    DisplayHere(tail, 14, -1);
    TimeDelay(3, false);
    return;
  }
  const std::string title = Session.GameTitle.empty() ? std::string("Quintarra") : Session.GameTitle;
  const int length = static_cast<int>(2 + title.size() + 1 + 20 + month.size() + 2);
  DisplayAt("* ", 1, TitleColumn(40 - (length - 1) / 2), 12, 0);
  DisplayHere(title + " ", 15, -1);
  DisplayHere("Monthly Summary For ", 14, -1);
  DisplayHere(month, 15, -1);
  DisplayHere(" *", 12, -1);
  DisplayScreen(screens::kSummaryHeads, false);

  std::vector<RankRow> rows = RankFile(*file, kSummaryRecSize, [](uint64_t, std::string_view bytes) {
    SummaryRec s = DecodeSummary(bytes);
    return AddScores(s.MonthScore, s.Bonus);
  });
  bool finished = ShowPages(rows.size(), 16, 5, 6, [&](size_t i, int row) {
    SummaryRec s = DecodeSummary(ReadRecordBytes(*file, rows[i].recNo, kSummaryRecSize));
    DisplayAt(FormatRank(static_cast<int>(i + 1), 1, 0), row, 1, 15, -1);
    DisplayHere(Field(s.PlayerName, 20), 14, 0);
    DisplayHere(FitRight(ScoreText(s.MonthScore), 9), 15, -1);
    DisplayHere(FitRight(ScoreText(s.Bonus), 10), -1, -1);
    DisplayHere(FitRight(ScoreText(AddScores(s.MonthScore, s.Bonus)), 11), -1, -1);
    DisplayHere(FitRight(CountText(CountDaysWon(s.DaysWon)), 3), 14, -1);
    DisplayHere(FitRight(CountText(s.DaysPlayed), 6), -1, -1);
    DisplayHere(FitRight(CountText(s.Wins), 7), -1, -1);
    DisplayHere(FitRight(CountText(s.FreeHands), 6), -1, -1);
  });
  CloseLeagueFile(file);
  if (finished) EndOfList(26, 28);
}

namespace {

// What part of the network's table a board's standings show: all of it, or
// its top and the board's own players below it.
std::string NetworkPartText(const NetStandings& table) {
  const std::string players = PointsText(table.players) + (table.players == 1 ? " player" : " players");
  const std::string boards = PointsText(table.boardCount) + (table.boardCount == 1 ? " board" : " boards");
  if (table.Whole()) return "All " + players + " on " + boards;
  std::string text = "Top " + PointsText(static_cast<int64_t>(table.rows.size())) + " of " + players + " on " + boards;
  if (!table.own.empty()) text += ", and this board's " + PointsText(static_cast<int64_t>(table.own.size())) + " below";
  return text;
}

}  // namespace

void ShowNetworkStandings() {
  ProcScope proc("ShowNetworkStandings");
  DisplayScreen(screens::kNetworkStandings, true);
  platform::FileSystem& files = *platform::env().files;
  std::optional<NetStandings> table;
  std::unique_ptr<File> file = OpenLeagueReader(kNetStandingsFileName);
  if (file) {
    // What the file holds, up to the largest table there is.
    std::string text = Guarded([&] {
      const uint64_t size = file->Size();
      return size > kMaxPacketBytes ? std::string() : file->ReadAt(0, static_cast<size_t>(size));
    });
    CloseLeagueFile(file);
    std::string error;
    table = DecodeStandings(text, error);
  }
  if (!table) {
    DisplayScreen(screens::kNoNetworkTable, false);
    GetKey(kAnyKey);
    return;
  }

  const std::string heading =
      table->network + " network, " + MonthName(table->month.month) + " " + std::to_string(table->month.year);
  DisplayAt(heading, 2, std::max(1, 40 - static_cast<int>(heading.size()) / 2), 15, -1);
  // Last month's network champion beside the local one.
  const std::string label = "Last Months Network Champion ";
  if (table->champion) {
    const NetChampion& c = *table->champion;
    const std::string name = Trim(c.row.name), board = Trim(c.board), points = PointsText(c.row.score);
    int length = static_cast<int>(label.size() + 3 + name.size() + 4 + board.size() + 6 + points.size());
    DisplayAt(label, 3, std::max(1, HalfRoundedEven(80 - length)), 14, -1);
    DisplayHere("is ", 12, -1);
    DisplayHere(name, 11, -1);
    DisplayHere(" of ", 12, -1);
    DisplayHere(board, 11, -1);
    DisplayHere(" with ", 12, -1);
    DisplayHere(points, 11, -1);
  } else {
    int length = static_cast<int>(label.size() + 10);
    DisplayAt(label, 3, std::max(1, HalfRoundedEven(80 - length)), 14, -1);
    DisplayHere("is nobody", 12, -1);
  }
  ShowChampionLine(5, "Last Months Local Champion ", League.Champs.LastMonthName, League.Champs.LastMonthScore);
  std::optional<MonthMark> mark = MonthMarkFor(files, NetMonth{TodayYear(), TodayMonth()});
  if (mark && !mark->network) DisplayScreen(screens::kLocalMonthNotice, false);
  const std::string part = NetworkPartText(*table);
  DisplayAt(part, 7, std::max(1, 40 - static_cast<int>(part.size()) / 2), 7, -1);

  // The top of the table, then this board's players ranked below it.
  const size_t top = table->rows.size();
  bool finished = ShowPages(top + table->own.size(), 12, 9, 10, [&](size_t i, int row) {
    const bool own = i >= top;
    const NetRow& r = own ? table->own[i - top].row : table->rows[i];
    const int64_t rank = own ? table->own[i - top].rank : static_cast<int64_t>(i + 1);
    DisplayAt(FitRight(CountText(rank) + ".", 9) + " ", row, 1, 15, -1);
    DisplayHere(Field(r.name, 21), 14, -1);
    DisplayHere(" " + Field(table->BoardName(r.board), 20), 11, -1);
    DisplayHere(FitRight(PointsText(r.score), 14), 15, -1);
    DisplayHere(FitRight(CountText(r.wins), 6), 14, -1);
    DisplayHere(FitRight(CountText(r.days), 6), -1, -1);
  });
  if (finished) EndOfList(25, 29);
}
