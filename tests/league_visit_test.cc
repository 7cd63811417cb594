// A league over several days and into the next month, visit by visit, with
// the real door under faketime: the day opens, a hand is played and saved,
// the day champion is recorded, the next day rolls over, and the first
// visit of the next month closes the month and shows its champion and
// summary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/coding.h"
#include "tests/caller_harness.h"

namespace {

using e2e::Mode;
using e2e::PlayAHandAndQuit;
using e2e::QuitAtTheMenu;
using e2e::Visit;

constexpr size_t kPlayerSize = 504;
constexpr size_t kChampSize = 1374;
constexpr size_t kSummarySize = 114;
constexpr size_t kHandsRecordSize = 1166;

// The league's files a visit leaves for the next one.
const char* const kLeagueFiles[] = {"QUINTARA.DAT", "QUINTARA.CHP", "QUINTARA.RES", "QUINTARA.HND",
                                    "QUINTARA.OLN", "QUINTARA.LOG"};

void CarryLeague(const e2e::GameDir& from, const e2e::GameDir& to) {
  for (const char* file : kLeagueFiles) {
    if (from.Exists(file)) to.Write(file, from.Read(file));
  }
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

struct Player {
  std::string name;
  int64_t month_score;  // value x 10,000
  int64_t day_score_29;
};

std::vector<Player> Players(const std::string& file) {
  std::vector<Player> players;
  for (size_t at = 0; at + kPlayerSize <= file.size(); at += kPlayerSize) {
    std::string_view record(file.data() + at, kPlayerSize);
    players.push_back({Trimmed(std::string(record.substr(0, 30))), platform::GetInt64(record, 286),
                       platform::GetInt64(record, 30 + 8 * 29)});
  }
  return players;
}

// Starts a visit at `when` (faketime's "@YYYY-MM-DD hh:mm:ss") for `name`
// on a game directory that carries the league of `before`.
void Begin(Visit& visit, const std::string& when, const std::string& name, const e2e::GameDir* before) {
  if (before) CarryLeague(*before, visit.dir);
  visit.Begin(when, name);
}

TEST(LeagueVisits, DayOpensRollsOverAndTheMonthCloses) {
  // June 29th: the first visit ever sets the league up and plays a hand.
  Visit first(Mode::kFossil);
  Begin(first, "2026-06-29 10:00:00", "Tessa Quill", nullptr);
  PlayAHandAndQuit(first);
  if (HasFatalFailure()) return;
  ASSERT_FALSE(first.dir.Exists("QUINTARA.ERR")) << first.dir.Read("QUINTARA.ERR");
  std::vector<Player> june = Players(first.dir.Read("QUINTARA.DAT"));
  ASSERT_EQ(june.size(), 1u);
  EXPECT_EQ(june[0].name, "TESSA QUILL");
  EXPECT_EQ(june[0].month_score, june[0].day_score_29);
  ASSERT_GT(june[0].month_score, 0) << "the scripted hand discarded nothing";
  std::string champs = first.dir.Read("QUINTARA.CHP");
  ASSERT_EQ(champs.size(), kChampSize);
  EXPECT_EQ(platform::GetInt16(champs, 1372), 29);  // the day's maintenance ran
  EXPECT_EQ(Trimmed(champs.substr(156 + 30 * 29, 30)), "TESSA QUILL");
  EXPECT_EQ(platform::GetInt64(champs, 1116 + 8 * 29), june[0].month_score);
  EXPECT_EQ(first.dir.Read("QUINTARA.HND").size(), 30 * kHandsRecordSize);  // June's hands

  // June 30th: a new day for the league; the month goes on.
  Visit second(Mode::kFossil);
  Begin(second, "2026-06-30 10:00:00", "Ada Wren", &first.dir);
  QuitAtTheMenu(second);
  if (HasFatalFailure()) return;
  champs = second.dir.Read("QUINTARA.CHP");
  EXPECT_EQ(platform::GetInt16(champs, 1372), 30);
  EXPECT_EQ(Trimmed(champs.substr(0, 30)), "No Champ");
  EXPECT_EQ(Players(second.dir.Read("QUINTARA.DAT")).size(), 1u);  // quitting before play stores nothing

  // July 1st: the month closes before the visit; last month's champion and
  // summary are on the standings screens.
  Visit third(Mode::kFossil);
  Begin(third, "2026-07-01 10:00:00", "Ada Wren", &second.dir);
  champs = third.dir.Read("QUINTARA.CHP");
  EXPECT_EQ(Trimmed(champs.substr(0, 30)), "TESSA QUILL");
  // Day 29 won: the month's score plus one day's bonus of 5,000.
  EXPECT_EQ(platform::GetInt32(champs, 30), june[0].month_score / 10000 + 5000);
  EXPECT_EQ(Trimmed(champs.substr(46, 30)), "TESSA QUILL");  // the first all-time champion
  EXPECT_EQ(platform::GetInt16(champs, 1372), 1);
  EXPECT_EQ(Trimmed(champs.substr(156 + 30 * 29, 30)), "Nobody Yet");
  std::string summary = third.dir.Read("QUINTARA.RES");
  ASSERT_EQ(summary.size(), kSummarySize);
  EXPECT_EQ(Trimmed(summary.substr(0, 30)), "TESSA QUILL");
  EXPECT_EQ(platform::GetInt64(summary, 30), june[0].month_score);
  EXPECT_EQ(platform::GetInt64(summary, 38), 5000 * 10000LL);
  EXPECT_EQ(Trimmed(summary.substr(46, 62)), "29");
  EXPECT_TRUE(Players(third.dir.Read("QUINTARA.DAT")).empty());  // a fresh month
  EXPECT_EQ(third.dir.Read("QUINTARA.HND").size(), 31 * kHandsRecordSize);  // July's hands

  ASSERT_TRUE(third.Answer("2", "TESSA QUILL", 10));
  third.caller->Send(" ");
  ASSERT_TRUE(third.caller->WaitForScreen(e2e::kMainMenuText, 10)) << third.caller->ScreenText();
  ASSERT_TRUE(third.Answer("5", "TESSA QUILL", 10));
  third.caller->Send(" ");
  ASSERT_TRUE(third.caller->WaitForScreen(e2e::kMainMenuText, 10)) << third.caller->ScreenText();
  QuitAtTheMenu(third);
  EXPECT_FALSE(third.dir.Exists("QUINTARA.ERR"));
  EXPECT_EQ(e2e::OutReasons(third.dir),
            (std::vector<std::string>{"Normal Exit", "Quit Before Playing", "Quit Before Playing"}));
}

}  // namespace
