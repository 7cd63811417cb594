#include "league/bulletin.h"

#include <algorithm>
#include <memory>

#include "door/door_session.h"
#include "door/sharing_retry.h"
#include "door/utilities.h"
#include "formats/league_scores.h"
#include "formats/player_file.h"
#include "league/league.h"
#include "league/league_file_access.h"
#include "league/league_file_names.h"
#include "league/league_text.h"
#include "platform/coding.h"
#include "platform/env.h"
#include "platform/files.h"

using platform::File;

namespace {

const std::string kEsc = "\x1b";
const std::string kBrightRed = kEsc + "[1;31m";
const std::string kBrightYellow = kEsc + "[1;33m";
const std::string kBrightCyan = kEsc + "[1;36m";
const std::string kBrightWhite = kEsc + "[1;37m";
const std::string kRed = kEsc + "[0;31m";
const std::string kBlue = kEsc + "[0;34m";
const std::string kGrey = kEsc + "[0;37m";
const std::string kLineEnd = "\r\n";

std::string Run(int count, unsigned char code) { return std::string(static_cast<size_t>(count), static_cast<char>(code)); }

// The two files are built line by line side by side.
struct Lines {
  std::string ansi;
  std::string plain;
  void Add(const std::string& ansiLine, const std::string& plainLine) {
    ansi += ansiLine + kLineEnd;
    plain += plainLine + kLineEnd;
  }
};

void AddShadeBar(Lines& out) {
  out.Add(kGrey + Run(1, 222) + kRed + Run(22, 177) + kGrey + Run(11, 177) + kBlue + Run(12, 177) + kGrey +
              Run(11, 177) + kRed + Run(21, 177) + kGrey + Run(1, 221),
          Run(1, 222) + Run(22, 177) + Run(11, 176) + Run(12, 178) + Run(11, 176) + Run(21, 177) + Run(1, 221));
}

void AddBorder(Lines& out) {
  out.Add(kGrey + Run(1, 195) + kRed + Run(18, 205) + kGrey + Run(15, 205) + kBlue + Run(12, 205) + kGrey +
              Run(15, 205) + kRed + Run(17, 205) + kGrey + Run(1, 180),
          Run(1, 195) + Run(77, 205) + Run(1, 180));
}

// "<label>is <name> with <score>", centred on the 80 columns.
void AddChampion(Lines& out, const std::string& label, const std::string& name, int32_t score) {
  std::string trimmed = Trim(name);
  std::string points = PointsText(score);
  int length = static_cast<int>(label.size() + 3 + trimmed.size() + 6 + points.size());
  std::string lead(static_cast<size_t>(std::max(0, HalfRoundedEven(80 - length))), ' ');
  out.Add(lead + kBrightYellow + label + kBrightRed + "is " + kBrightCyan + trimmed + kBrightRed + " with " +
              kBrightCyan + points,
          lead + label + "is " + trimmed + " with " + points);
}

}  // namespace

BulletinTexts FormatBulletins(const std::string& gameTitle, const ChampRec& champs,
                              const std::vector<BulletinEntry>& ranked) {
  Lines out;
  out.ansi = kEsc + "[2J" + kLineEnd;
  out.plain = "\x0c" + kLineEnd;
  const std::string indent(25, ' ');
  out.Add(kBrightRed + indent + "* " + kBrightWhite + gameTitle + " " + kBrightYellow + "Score Card" + kBrightRed +
              " *",
          indent + "* " + gameTitle + " Score Card *");
  AddShadeBar(out);
  AddChampion(out, "All Time Champion ", champs.AllTimeName, champs.AllTimeScore);
  out.Add(kGrey + "    " + Run(1, 196) + kRed + Run(14, 196) + kGrey + Run(17, 196) + kBlue + Run(8, 196) + kGrey +
              Run(17, 196) + kRed + Run(14, 196) + kGrey + Run(1, 196),
          "    " + Run(72, 196));
  AddChampion(out, "Last Months Champion ", champs.LastMonthName, champs.LastMonthScore);
  AddBorder(out);
  const std::string heading1 = " Rank       Players            Monthly   Monthly    Total  Hands  Days  Todays";
  const std::string heading2 = "  ##         Name               Score  +  Bonus  =  Score   Won  Played  Score";
  out.Add(kBrightYellow + heading1, heading1);
  out.Add(kBrightYellow + heading2, heading2);
  AddBorder(out);
  const size_t lines = std::min<size_t>(ranked.size(), 10);
  for (size_t i = 0; i < lines; ++i) {
    const BulletinEntry& e = ranked[i];
    std::string rank = FormatRank(static_cast<int>(i + 1), 0, 1);
    std::string name = Field(e.PlayerName, 21);
    std::string month = FitRight(ScoreText(e.MonthScore), 12);
    std::string bonus = FitRight(ScoreText(e.Bonus), 9);
    std::string total = FitRight(ScoreText(AddScores(e.MonthScore, e.Bonus)), 11);
    std::string wins = FitRight(CountText(e.Wins), 4);
    std::string days = FitRight(CountText(e.DaysPlayed), 7);
    std::string today = FitRight(ScoreText(e.TodayScore), 9);
    out.Add(kBrightWhite + rank + kBrightYellow + name + kBrightWhite + month + kBrightWhite + bonus + kBrightWhite +
                total + kBrightYellow + wins + kBrightYellow + days + kBrightWhite + today,
            rank + name + month + bonus + total + wins + days + today);
  }
  AddShadeBar(out);
  out.ansi += kEsc + "[0m";
  return {out.ansi, out.plain};
}

void WriteBulletin(const PlayerRec& player, ChampRec& champs) {
  (void)player;
  ProcScope proc("WriteBulletin");
  const std::string ansiPath = Trim(Session.Config.AnsiBulletinPath);
  const std::string plainPath = Trim(Session.Config.AsciiBulletinPath);
  if (ansiPath.empty() || plainPath.empty()) return;
  ReadChampsFile(champs);

  // Only the ranking is kept in memory while the file is read: the ten
  // records shown are read again by number.
  std::vector<RankRow> rows;
  std::unique_ptr<File> file = OpenLeagueReader(PlayerFileName());
  std::vector<BulletinEntry> ranked;
  if (file) {
    ForEachRecord(*file, kPlayerRecSize, [&](uint64_t recNo, std::string_view bytes) {
      Score month = platform::GetInt64(bytes, player_field::kMonthScore);
      rows.push_back({AddScores(month, DayChampBonus(champs, static_cast<int64_t>(recNo))),
                      static_cast<uint32_t>(recNo)});
      return true;
    });
    size_t shown = std::min<size_t>(rows.size(), 10);
    std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(shown), rows.end(), RanksBefore);
    int day = League.OnlineDay >= 1 && League.OnlineDay <= 31 ? League.OnlineDay : TodayDay();
    for (size_t i = 0; i < shown; ++i) {
      PlayerRec p = DecodePlayer(Guarded([&] { return platform::ReadRecord(*file, rows[i].recNo, kPlayerRecSize); }));
      BulletinEntry e;
      e.PlayerName = p.PlayerName;
      e.MonthScore = p.MonthScore;
      e.Bonus = DayChampBonus(champs, rows[i].recNo);
      e.Wins = p.Wins;
      e.DaysPlayed = p.DaysPlayed;
      e.TodayScore = day >= 1 && day <= 31 ? p.DayScore[day] : 0;
      ranked.push_back(e);
    }
    CloseLeagueFile(file);
  }

  std::string title = Session.GameTitle.empty() ? std::string("Quintarra") : Session.GameTitle;
  BulletinTexts texts = FormatBulletins(title, champs, ranked);
  platform::FileSystem& files = *platform::env().files;
  Guarded([&] { platform::ReplaceSysopFile(files, files.ResolveDosName(ansiPath), texts.Ansi); });
  Guarded([&] { platform::ReplaceSysopFile(files, files.ResolveDosName(plainPath), texts.Plain); });
}
