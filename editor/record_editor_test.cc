#include "editor/record_editor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/key_script.h"
#include "console/test_library.h"
#include "formats/player_file.h"
#include "formats/screen_library.h"
#include "platform/coding.h"
#include "platform/fake_env.h"
#include "platform/posix_file_system.h"
#include "platform/program_state.h"

namespace {

using platform::TextScreen;

constexpr const char* kData = "QUINTARA.DAT";
constexpr const char* kBackup = "QUINTARA.OLD";

// A player whose every value tells where it came from: day d has a day
// score of d * 100 + n, hands played d % 5 and hands allowed d % 5 + 3;
// odd days are played.
PlayerRec Player(int n, const std::string& name) {
  PlayerRec p;
  p.PlayerName = name;
  for (int d = 1; d <= 31; ++d) {
    auto i = static_cast<size_t>(d);
    p.DayScore[i] = (d * 100 + n) * kScoreUnit;
    p.HandsPlayed[i] = static_cast<int16_t>(d % 5);
    p.HandsAllowed[i] = static_cast<int16_t>(d % 5 + 3);
    p.DayPlayed[i] = d % 2 == 1;
  }
  p.MonthScore = (123450 + n) * kScoreUnit;
  p.DaysPlayed = static_cast<int16_t>(10 + n);
  p.Wins = static_cast<int16_t>(20 + n);
  p.FreeHands = static_cast<int16_t>(30 + n);
  p.ExtraDays = static_cast<int16_t>(n);
  p.LastPlayed = "06-2" + std::to_string(n) + "-2026";
  return p;
}

std::string Name(int n) { return "PLAYER NUMBER " + std::to_string(n); }

std::string DataFile(int players) {
  std::string data;
  for (int n = 1; n <= players; ++n) data += EncodePlayer(Player(n, Name(n)));
  return data;
}

// The text on the screen where `text` is expected.
const std::string kErrorTail = " Has Occured - Program Terminated...";

class RecordEditorTest : public ::testing::Test {
 protected:
  RecordEditorTest() {
    platform::ResetProgramState();
    fake.clock.Set("06-21-2026", 10 * 3600.0);
    std::map<int, std::string> screens;
    screens[56] = MarkerScreen(20, 8, Marker(56));
    screens[57] = MarkerScreen(1, 1, Marker(57));
    screens[58] = MarkerScreen(1, 1, Marker(58));
    screens[59] = MarkerScreen(19, 8, Marker(59));
    fake.files.Put("QUINTARA.SLB", BuildTestLibrary(screens));
  }

  // Runs the editor with the script; the script must be used up.
  int Run() {
    int status = -1;
    try {
      status = RunRecordEditor();
    } catch (const KeyScript::Ended&) {
      ADD_FAILURE() << "the editor was still waiting for a key";
    }
    EXPECT_TRUE(script.Done()) << script.Left() << " keys were not read";
    return status;
  }

  // Record n as it stands in the data file.
  PlayerRec Stored(int n) {
    std::string data = fake.files.Get(kData);
    return DecodePlayer(data.substr(static_cast<size_t>(n - 1) * kPlayerRecSize, kPlayerRecSize));
  }

  platform::FakeEnv fake;
  KeyScript script{fake};
};

TEST_F(RecordEditorTest, FileOfTwoWholeRecordsListsTwoPlayers) {
  fake.files.Put(kData, DataFile(2) + std::string(1008 - 2 * 504, 'x'));
  ASSERT_EQ(fake.files.Get(kData).size(), 1008u);
  script.Esc();
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(script.screens.size(), 1u);
  const TextScreen& list = script.screens[0];
  EXPECT_EQ(list.RowText(1, 1, 5), Marker(57));
  // Record 1 selected: a blank, the name and a blank, in black on grey.
  EXPECT_EQ(list.RowText(8, 25, 32), " " + Padded(Name(1), 30) + " ");
  for (int col = 25; col <= 56; ++col) EXPECT_EQ(list.At(8, col).attr, 0x70) << col;
  EXPECT_EQ(list.RowText(9, 26, 30), Padded(Name(2), 30));
  EXPECT_EQ(list.At(9, 26).attr, 0x07);
  EXPECT_EQ(list.RowText(10, 20, 40), std::string(40, ' '));
  // Esc leaves with the screen cleared.
  EXPECT_EQ(fake.screen.RowText(8, 1, 80), std::string(80, ' '));
  EXPECT_EQ(fake.files.Get(kData).size(), 1008u);
}

TEST_F(RecordEditorTest, StartMessages) {
  struct {
    const char* name;
    bool present;
    size_t bytes;
    std::string message;
    int status;
  } cases[] = {
      {"missing", false, 0, "QUINTARA.DAT File Not Found - Program Terminated.", 1},
      {"empty", true, 0, "No Records To Edit...", 0},
      {"part of one record", true, 503, "No Records To Edit...", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::FakeEnv env;
    KeyScript keys(env);
    env.screen.Set(5, 5, {'x', 0x1E});
    if (c.present) env.files.Put(kData, std::string(c.bytes, 'z'));
    EXPECT_EQ(RunRecordEditor(), c.status);
    EXPECT_EQ(env.screen.RowText(1, 1, static_cast<int>(c.message.size()) + 1), c.message + " ");
    EXPECT_EQ(env.screen.At(1, 1).attr, 0x4F);
    EXPECT_EQ(env.screen.At(5, 5), (platform::Cell{' ', 7})) << "screen cleared first";
    EXPECT_TRUE(keys.screens.empty()) << "no key is asked for";
    EXPECT_EQ(env.files.Has(kData), c.present);
  }
}

TEST_F(RecordEditorTest, MissingScreenLibraryEndsThroughTheErrorExit) {
  fake.files.Put(kData, DataFile(1));
  fake.files.Remove("QUINTARA.SLB");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(At(fake.screen, 1, 1, "An Error 53" + kErrorTail + " "), "An Error 53" + kErrorTail + " ");
  EXPECT_EQ(fake.screen.At(1, 1).attr, 7);
  EXPECT_EQ(fake.files.Get(kData), DataFile(1));
}

TEST_F(RecordEditorTest, DataFileThatCannotBeOpenedEndsThroughTheErrorExit) {
  fake.files.Put(kData, DataFile(2));
  fake.files.HoldLock(kData, 1);  // another program holds it
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(At(fake.screen, 1, 1, "An Error 70" + kErrorTail), "An Error 70" + kErrorTail);
  EXPECT_TRUE(script.screens.empty());
  EXPECT_EQ(fake.files.Get(kData), DataFile(2));
}

TEST_F(RecordEditorTest, FormShowsTheRecordForTodayWithHelp) {
  fake.files.Put(kData, DataFile(1));
  script.Enter().Esc().Char('A').Esc();
  EXPECT_EQ(Run(), 0);
  ASSERT_GE(script.screens.size(), 2u);
  const TextScreen& form = script.screens[1];
  EXPECT_EQ(form.RowText(1, 1, 5), Marker(58));
  EXPECT_EQ(form.RowText(7, 49, 7), " 21st  ");
  EXPECT_EQ(form.At(7, 49).attr, 0x0C);
  struct {
    int row;
    int width;
    std::string text;
  } values[] = {
      {5, 30, Name(1)}, {6, 15, "123451"}, {7, 5, "TRUE"}, {8, 10, "2101"}, {9, 2, "1"},
      {10, 2, "4"},     {11, 2, "11"},     {12, 3, "21"},  {13, 3, "31"},   {14, 2, "1"},
      {15, 10, "06-21-2026"},
  };
  for (const auto& v : values) {
    EXPECT_EQ(form.RowText(v.row, 34, v.width), Padded(v.text, static_cast<size_t>(v.width))) << "row " << v.row;
  }
  // Field 1 is being edited; the others stand in yellow on black.
  EXPECT_EQ(form.At(5, 34).attr, 112);
  EXPECT_EQ(form.At(6, 34).attr, 14);
  const std::string help = "This is the name of the player. Be careful editing this.";
  EXPECT_EQ(At(form, 20, 12, help), help);
  EXPECT_EQ(form.At(20, 12).attr, 7);
  EXPECT_EQ(fake.files.writes(), 0);
}

TEST_F(RecordEditorTest, HelpAreaIsClearedBetweenFields) {
  fake.files.Put(kData, DataFile(1));
  // Field 3's help has three lines; field 8's has one, on row 20.
  script.Enter().Enter().Enter();  // to field 3
  script.Key(key::kUp).Key(key::kUp).Key(key::kUp).Key(key::kUp);  // 2, 1, 11, 10
  script.Key(key::kUp).Key(key::kUp);                              // 9, 8
  script.Esc().Char('a').Esc();
  EXPECT_EQ(Run(), 0);
  const TextScreen& field3 = script.screens[3];
  const std::string help3 = "a players day. Use SPACE BAR to toggle TRUE / FALSE.";
  EXPECT_EQ(At(field3, 21, 12, help3), help3);
  EXPECT_EQ(field3.At(7, 34).attr, 0x70) << "field 3 is shown as current";
  const TextScreen& field8 = script.screens[9];
  EXPECT_EQ(field8.RowText(19, 8, 65), std::string(65, ' '));
  const std::string help8 = "This is the total wins the user has for the current month.";
  EXPECT_EQ(At(field8, 20, 12, help8), help8);
  EXPECT_EQ(field8.RowText(21, 8, 65), std::string(65, ' '));
  EXPECT_EQ(field8.At(21, 8).attr, 7);
}

TEST_F(RecordEditorTest, DayPagingWrapsAtTheMonthEnds) {
  struct {
    const char* date;
    std::vector<int> keys;
    std::string header;
    int day;
  } cases[] = {
      {"06-21-2026", {}, " 21st", 21},
      {"06-30-2026", {key::kPgUp}, " 1st  ", 1},
      {"06-01-2026", {key::kPgDn}, " 30th  ", 30},
      {"06-30-2026", {key::kPgUp, key::kPgDn}, " 30th  ", 30},
      {"07-31-2026", {key::kPgUp}, " 1st  ", 1},
      {"02-28-2027", {key::kPgUp}, " 1st  ", 1},
      {"02-28-2028", {key::kPgUp}, " 29th  ", 29},
      {"02-01-2028", {key::kPgDn}, " 29th  ", 29},
      {"06-21-2026", {key::kPgUp}, " 22nd  ", 22},
      {"06-22-2026", {key::kPgUp}, " 23rd  ", 23},
      {"06-23-2026", {key::kPgUp}, " 24th  ", 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " -> " + c.header);
    platform::FakeEnv env;
    env.clock.Set(c.date, 3600.0);
    env.files.Put("QUINTARA.SLB", fake.files.Get("QUINTARA.SLB"));
    env.files.Put(kData, DataFile(1));
    KeyScript keys(env);
    keys.Enter().Enter().Enter();  // to field 3
    for (int k : c.keys) keys.Key(k);
    keys.Esc().Char('A').Esc();
    EXPECT_EQ(RunRecordEditor(), 0);
    ASSERT_EQ(keys.screens.size(), 6 + c.keys.size());
    const TextScreen& shown = keys.screens[3 + c.keys.size()];
    EXPECT_EQ(shown.RowText(7, 49, static_cast<int>(c.header.size())), c.header);
    EXPECT_EQ(shown.RowText(7, 34, 5), c.day % 2 == 1 ? "TRUE " : "FALSE");
    EXPECT_EQ(shown.RowText(8, 34, 10), Padded(std::to_string(c.day * 100 + 1), 10));
    EXPECT_EQ(shown.RowText(9, 34, 2), Padded(std::to_string(c.day % 5), 2));
    EXPECT_EQ(shown.RowText(10, 34, 2), Padded(std::to_string(c.day % 5 + 3), 2));
    EXPECT_EQ(env.files.writes(), 0);
  }
}

// "1,500" would be stored as 1: the form refuses it and keeps the field
// current until the sysop types the number as digits.
TEST_F(RecordEditorTest, ScoreWithCommaIsRefused) {
  fake.files.Put(kData, DataFile(2));
  script.Enter().Enter();                  // field 2
  script.Key(key::kAltC).Text("1,500").Enter();
  const size_t refused = script.Left();
  script.Key(key::kAltC).Text("1500").Enter();
  script.Esc();                            // field 3: leave the form
  script.Esc();                            // save
  script.Esc();                            // leave the list
  EXPECT_EQ(Run(), 0);
  const TextScreen& shown = script.screens.at(refused);
  const std::string message = "Monthly Score: digits only, 0 to 922,337,203,685,477.";
  EXPECT_EQ(At(shown, 17, 12, message), message);
  EXPECT_EQ(shown.CursorRow(), 6) << "field 2 stays current";
  PlayerRec expected = Player(1, Padded(Name(1), 30));
  expected.MonthScore = 1500 * kScoreUnit;
  EXPECT_EQ(fake.files.Get(kData), EncodePlayer(expected) + EncodePlayer(Player(2, Name(2))));
  const TextScreen& list = script.screens.back();
  EXPECT_EQ(list.RowText(1, 1, 5), Marker(57));
}

TEST_F(RecordEditorTest, EscThenAbandonWritesNothing) {
  fake.files.Put(kData, DataFile(3));
  script.Key(key::kDown).Enter();
  script.Key(key::kAltC).Text("SOMEBODY ELSE").Enter();
  script.Key(key::kAltC).Text("99").Key(key::kEsc);
  script.Char('x').Char('A');  // other keys are ignored by the prompt
  script.Esc();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fake.files.Get(kData), DataFile(3));
  EXPECT_EQ(fake.files.writes(), 0);
  // The prompt was shown (at the waits for x and A), and the list came back
  // afresh with record 1 selected.
  ASSERT_GE(script.screens.size(), 3u);
  EXPECT_EQ(script.screens[script.screens.size() - 3].RowText(19, 8, 5), Marker(59));
  EXPECT_EQ(script.screens.back().At(8, 30).attr, 0x70);
}

TEST_F(RecordEditorTest, EscThenEscSavesEveryFieldAndListsFromRecordOne) {
  fake.files.Put(kData, DataFile(3));
  script.Key(key::kDown).Enter();
  script.Key(key::kAltC).Text("  new name").Enter();       // 1
  script.Key(key::kAltC).Text("5000").Enter();             // 2
  script.Char(' ').Key(key::kDown);                        // 3: day 21 was played; now not
  script.Key(key::kAltC).Text("77").Enter();               // 4
  script.Key(key::kAltC).Text("2").Enter();                // 5
  script.Key(key::kAltC).Text("7").Enter();                // 6
  // A value that fills its field ends the edit, which stays on the field
  // until Enter.
  script.Key(key::kAltC).Text("04").Enter();               // 7: a leading zero
  script.Key(key::kAltC).Text("999").Enter();              // 8: the most it holds
  script.Key(key::kAltC).Text("2").Enter();                // 9
  script.Key(key::kAltC).Text("9").Enter();                // 10
  script.Key(key::kAltC).Text("06-01-2026").Key(key::kPgUp);  // 11, then day 22
  script.Key(key::kUp).Key(key::kUp).Key(key::kUp).Key(key::kUp).Key(key::kUp).Key(key::kUp).Key(key::kUp);
  script.Key(key::kAltC).Text("35").Esc();                 // field 4 of day 22; leave
  script.Esc();                                            // save
  script.Esc();
  EXPECT_EQ(Run(), 0);

  PlayerRec expected = Player(2, Padded(Name(2), 30));
  expected.PlayerName = Padded("NEW NAME", 30);
  expected.MonthScore = 5000 * kScoreUnit;
  expected.DayPlayed[21] = false;
  expected.DayScore[21] = 77 * kScoreUnit;
  expected.HandsPlayed[21] = 2;
  expected.HandsAllowed[21] = 7;
  expected.DaysPlayed = 4;
  expected.Wins = 999;
  expected.FreeHands = 2;
  expected.ExtraDays = 9;
  expected.LastPlayed = "06-01-2026";
  expected.DayScore[22] = 35 * kScoreUnit;
  EXPECT_EQ(Stored(2).PlayerName, expected.PlayerName);
  EXPECT_EQ(fake.files.Get(kData).substr(504, 504), EncodePlayer(expected));
  EXPECT_EQ(fake.files.Get(kData).substr(0, 504), EncodePlayer(Player(1, Name(1))));
  EXPECT_EQ(fake.files.Get(kData).substr(1008), EncodePlayer(Player(3, Name(3))));
  // The list comes back with record 1 selected.
  const TextScreen& list = script.screens.back();
  EXPECT_EQ(list.RowText(1, 1, 5), Marker(57));
  EXPECT_EQ(list.At(8, 26).attr, 0x70);
  EXPECT_EQ(list.At(9, 26).attr, 0x07);
  EXPECT_EQ(list.RowText(9, 26, 30), Padded("NEW NAME", 30));
}

// A record as a door of another make, a crash or a hand edit may leave it:
// values the form cannot show exactly as they are stored.
std::string OddRecord() {
  std::string bytes = EncodePlayer(Player(1, Name(1)));
  namespace f = player_field;
  const size_t size = bytes.size();
  bytes.replace(0, 9, "odd\x01" "names");                        // lower case, a control code
  platform::PutInt64(bytes, f::kMonthScore, 125000);             // 12.5: shown as 12
  platform::PutInt64(bytes, f::kDayScore + 8 * 21, 7);           // a fraction of a point
  platform::PutInt16(bytes, f::kDayPlayed + 2 * 21, 1);          // true, but not -1
  platform::PutInt16(bytes, f::kHandsPlayed + 2 * 21, -3);
  platform::PutInt16(bytes, f::kWins, -2);
  bytes.replace(f::kLastPlayed, 10, "june 21st ");
  EXPECT_EQ(bytes.size(), size);
  return bytes;
}

// Each field changed alone and saved: the record changes in that field only,
// whatever the others hold. Unchanged, nothing is written.
TEST_F(RecordEditorTest, ASaveWritesOnlyTheFieldsTheSysopChanged) {
  namespace f = player_field;
  struct Case {
    int field;  // 0: none changed
    const char* typed;
    std::function<void(std::string&)> expect;
  };
  const Case cases[] = {
      {0, "", [](std::string&) {}},
      {1, "NEW NAME", [](std::string& b) { platform::PutText(b, f::kPlayerName, 30, "NEW NAME"); }},
      {2, "77", [](std::string& b) { platform::PutInt64(b, f::kMonthScore, 77 * kScoreUnit); }},
      {3, " ", [](std::string& b) { platform::PutFlag(b, f::kDayPlayed + 2 * 21, false); }},
      {4, "88", [](std::string& b) { platform::PutInt64(b, f::kDayScore + 8 * 21, 88 * kScoreUnit); }},
      {5, "2", [](std::string& b) { platform::PutInt16(b, f::kHandsPlayed + 2 * 21, 2); }},
      {6, "4", [](std::string& b) { platform::PutInt16(b, f::kHandsAllowed + 2 * 21, 4); }},
      {7, "9", [](std::string& b) { platform::PutInt16(b, f::kDaysPlayed, 9); }},
      {8, "10", [](std::string& b) { platform::PutInt16(b, f::kWins, 10); }},
      {9, "11", [](std::string& b) { platform::PutInt16(b, f::kFreeHands, 11); }},
      {10, "3", [](std::string& b) { platform::PutInt16(b, f::kExtraDays, 3); }},
      {11, "06-02-2026", [](std::string& b) { platform::PutText(b, f::kLastPlayed, 10, "06-02-2026"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    platform::FakeEnv env;
    env.clock.Set("06-21-2026", 10 * 3600.0);
    env.files.Put("QUINTARA.SLB", fake.files.Get("QUINTARA.SLB"));
    const std::string odd = OddRecord();
    env.files.Put(kData, odd + EncodePlayer(Player(2, Name(2))));
    KeyScript keys(env);
    keys.Enter();  // record 1
    for (int field = 1; field < c.field; ++field) keys.Enter();
    if (c.field == 3) {
      keys.Char(' ').Enter();
    } else if (c.field > 0) {
      keys.Key(key::kAltC).Text(c.typed).Enter();
    }
    keys.Esc().Esc().Esc();  // leave the form, save, leave the list
    EXPECT_EQ(RunRecordEditor(), 0);
    EXPECT_TRUE(keys.Done());
    std::string expected = odd;
    c.expect(expected);
    expected += EncodePlayer(Player(2, Name(2)));
    const std::string stored = env.files.Get(kData);
    ASSERT_EQ(stored.size(), expected.size());
    for (size_t at = 0; at < stored.size(); ++at) EXPECT_EQ(stored[at], expected[at]) << "byte " << at;
    if (c.field == 0) {
      EXPECT_EQ(env.files.writes(), 0);
    }
  }
}

// A door that saves the player while the form is open keeps what it stored
// in the fields the sysop did not change.
TEST_F(RecordEditorTest, ASaveKeepsWhatADoorStoredMeanwhile) {
  namespace f = player_field;
  fake.files.Put(kData, DataFile(1));
  script.Enter();                                              // the form
  script.Repeat(key::kUp, 1);                                  // field 11
  script.Key(key::kAltC).Text("06-03-2026").Enter();
  script.Esc().Esc().Esc();
  std::function<void(double)> keys = fake.waiter.on_wait;
  int waits = 0;
  fake.waiter.on_wait = [&](double seconds) {
    if (++waits == 3) {
      std::string data = fake.files.Get(kData);
      platform::PutInt16(data, f::kWins, 99);
      platform::PutInt64(data, f::kDayScore + 8 * 21, 4321 * kScoreUnit);
      fake.files.Put(kData, data);
    }
    keys(seconds);
  };
  EXPECT_EQ(Run(), 0);
  PlayerRec stored = Stored(1);
  EXPECT_EQ(stored.LastPlayed, "06-03-2026");
  EXPECT_EQ(stored.Wins, 99);
  EXPECT_EQ(stored.DayScore[21], 4321 * kScoreUnit);
}

// What each field takes: inputs x fields 1 to 11 ('+' taken, '-' refused).
TEST(RecordValues, WhatEachFieldTakes) {
  struct {
    const char* text;
    const char* taken;  // fields 1 to 11
  } cases[] = {
      {"0", "++++++++++-"},
      {"007", "++++++++++-"},
      {" 42 ", "++++++++++-"},
      {"-5", "+-+--------"},
      {"-1", "+-+--------"},
      {"+3", "+-+--------"},
      {"seven", "+-+--------"},
      {"SE", "+-+--------"},
      {"1,500", "+-+--------"},
      {"12.5", "+-+--------"},
      {"12.0", "+-+--------"},
      {"5e3", "+-+--------"},
      {"1 2", "+-+--------"},
      {"", "+-+--------"},
      {"   ", "+-+--------"},
      {"99", "++++++++++-"},
      {"100", "++++---++--"},
      {"999", "++++---++--"},
      {"1000", "++++-------"},
      {"32768", "++++-------"},
      {"9999999999", "++++-------"},
      {"10000000000", "+++--------"},
      {"922337203685477", "+++--------"},
      {"0922337203685477", "+++--------"},
      {"922337203685478", "+-+--------"},
      {"999999999999999", "+-+--------"},
      {"99999999999999999999", "+-+--------"},
      {"06-21-2026", "+-+-------+"},
      {" 06-21-2026 ", "+-+-------+"},
      {"02-29-2028", "+-+-------+"},
      {"02-29-2027", "+-+--------"},
      {"06-31-2026", "+-+--------"},
      {"13-01-2026", "+-+--------"},
      {"00-10-2026", "+-+--------"},
      {"06-00-2026", "+-+--------"},
      {"6-21-2026", "+-+--------"},
      {"06/21/2026", "+-+--------"},
      {"06-21-26", "+-+--------"},
      {"TRUE", "+-+--------"},
  };
  for (const auto& c : cases) {
    for (int field = 1; field <= 11; ++field) {
      const bool taken = c.taken[field - 1] == '+';
      const std::string refusal = FieldRefusal(field, c.text);
      EXPECT_EQ(refusal.empty(), taken) << "\"" << c.text << "\" in field " << field << ": " << refusal;
    }
  }
}

// Typed into the form: a value the record cannot hold as shown is refused on
// row 17, the field stays current and nothing is stored; Alt-R brings back
// the stored value and the form goes on. A value it can hold is stored.
TEST_F(RecordEditorTest, TheFormStoresOnlyWhatTheRecordHolds) {
  namespace f = player_field;
  struct Case {
    int field;
    std::string typed;
    const char* message;  // nullptr: taken
    std::function<void(std::string&)> expect;
  };
  const std::string kMonth = "Monthly Score: digits only, 0 to 922,337,203,685,477.";
  const std::string kCount = "Hands Played: digits only, 0 to 99.";
  const Case cases[] = {
      {2, "-5", kMonth.c_str(), nullptr},
      {2, std::string(20, '9'), kMonth.c_str(), nullptr},
      {2, "1E3", kMonth.c_str(), nullptr},
      {2, "922337203685477", nullptr,
       [](std::string& b) { platform::PutInt64(b, f::kMonthScore, 922337203685477 * kScoreUnit); }},
      {4, "12.5", "Daily Score: digits only, 0 to 9,999,999,999.", nullptr},
      {4, "9999999999", nullptr, [](std::string& b) { platform::PutInt64(b, f::kDayScore + 8 * 21, 9999999999 * kScoreUnit); }},
      {5, "-1", kCount.c_str(), nullptr},
      {5, "07", nullptr, [](std::string& b) { platform::PutInt16(b, f::kHandsPlayed + 2 * 21, 7); }},
      {6, "", "Hands Allowed: digits only, 0 to 99.", nullptr},
      {7, "seven", "Days Played: digits only, 0 to 99.", nullptr},
      {8, "999", nullptr, [](std::string& b) { platform::PutInt16(b, f::kWins, 999); }},
      {9, "1.5", "Free Hands: digits only, 0 to 999.", nullptr},
      {10, "+1", "Extra Days: digits only, 0 to 99.", nullptr},
      {11, "13-01-2026", "Last Played: a date of the calendar, as MM-DD-YYYY.", nullptr},
      {11, "june 2nd", "Last Played: a date of the calendar, as MM-DD-YYYY.", nullptr},
      {11, "02-29-2028", nullptr, [](std::string& b) { platform::PutText(b, f::kLastPlayed, 10, "02-29-2028"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " \"" + c.typed + "\"");
    platform::FakeEnv env;
    env.clock.Set("06-21-2026", 10 * 3600.0);
    env.files.Put("QUINTARA.SLB", fake.files.Get("QUINTARA.SLB"));
    env.files.Put(kData, DataFile(2));
    KeyScript keys(env);
    keys.Enter();  // record 1
    for (int field = 1; field < c.field; ++field) keys.Enter();
    keys.Key(key::kAltC).Text(c.typed).Enter();
    const size_t after = keys.Left();
    if (c.message) keys.Key(key::kAltR).Enter();
    keys.Esc().Esc().Esc();  // leave the form, save, leave the list
    try {
      EXPECT_EQ(RunRecordEditor(), 0);
    } catch (const KeyScript::Ended&) {
      ADD_FAILURE() << "the editor was still waiting for a key";
      continue;
    }
    EXPECT_TRUE(keys.Done());
    const TextScreen& shown = keys.screens.at(after);
    if (c.message) {
      const std::string message = c.message;
      EXPECT_EQ(shown.RowText(17, 8, 64), Padded("    " + message, 64));
      for (int col = 12; col < 12 + static_cast<int>(message.size()); ++col) {
        EXPECT_EQ(shown.At(17, col).attr, 0x0C) << col;
      }
      EXPECT_EQ(shown.CursorRow(), c.field + 4) << "the field stays current";
      EXPECT_EQ(keys.screens.at(after + 2).RowText(17, 8, 64), std::string(64, ' ')) << "wiped once taken";
      EXPECT_EQ(env.files.Get(kData), DataFile(2));
      EXPECT_EQ(env.files.writes(), 0);
    } else {
      EXPECT_EQ(shown.RowText(17, 8, 64), std::string(64, ' '));
      EXPECT_EQ(shown.CursorRow(), c.field == 11 ? 5 : c.field + 5) << "on to the next field";
      std::string expected = DataFile(2);
      c.expect(expected);
      EXPECT_EQ(env.files.Get(kData), expected);
    }
  }
}

// Every field the editor edits, typed into past its end: it shows what
// fits, in order, and nothing around it changes.
TEST_F(RecordEditorTest, KeysPastEveryFieldsEndChangeNothing) {
  const int widths[12] = {0, 30, 15, 5, 10, 2, 2, 2, 3, 3, 2, 10};
  for (int field : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11}) {
    SCOPED_TRACE(field);
    platform::FakeEnv env;
    env.clock.Set("06-21-2026", 10 * 3600.0);
    env.files.Put("QUINTARA.SLB", fake.files.Get("QUINTARA.SLB"));
    env.files.Put(kData, DataFile(1));
    KeyScript keys(env);
    const int width = widths[field], row = field + 4;
    keys.Enter();
    for (int f = 1; f < field; ++f) keys.Enter();
    keys.Key(key::kAltC);
    const size_t before = keys.Left();
    std::string typed;
    for (int i = 0; i < width + 3; ++i) typed += static_cast<char>('1' + i % 9);
    keys.Text(typed);
    const size_t after = keys.Left();
    keys.Key(key::kAltR).Esc().Char('A').Esc();
    EXPECT_EQ(RunRecordEditor(), 0);
    EXPECT_TRUE(keys.Done());
    const TextScreen& blanked = keys.screens.at(before);
    const TextScreen& shown = keys.screens.at(after);
    EXPECT_EQ(shown.RowText(row, 34, width), typed.substr(0, static_cast<size_t>(width)));
    EXPECT_EQ(shown.CursorCol(), 34 + width) << "just past the field";
    for (int col = 1; col <= 80; ++col) {
      if (col >= 34 && col < 34 + width) continue;
      EXPECT_EQ(shown.At(row, col), blanked.At(row, col)) << "column " << col;
    }
    EXPECT_EQ(env.files.writes(), 0);
  }
}

TEST_F(RecordEditorTest, SpaceTogglesThePlayedFlag) {
  fake.files.Put(kData, DataFile(1));  // day 21 is played
  script.Enter().Enter().Enter();
  script.Char(' ').Char(' ').Char(' ').Esc();
  script.Esc().Esc();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(script.screens[3].RowText(7, 34, 5), "TRUE ");
  EXPECT_EQ(script.screens[4].RowText(7, 34, 5), "FALSE");
  EXPECT_EQ(script.screens[5].RowText(7, 34, 5), "TRUE ");
  EXPECT_EQ(script.screens[6].RowText(7, 34, 5), "FALSE");
  EXPECT_FALSE(Stored(1).DayPlayed[21]);
  EXPECT_EQ(Stored(1).HandsPlayed[21], 1);
}

TEST_F(RecordEditorTest, DaysBeyondTheMonthAreKept) {
  // June has 30 days: day 31 of the record is neither shown nor changed.
  PlayerRec p = Player(1, Name(1));
  p.DayScore[31] = 5;  // not a whole score: would change if it were stored again
  p.HandsPlayed[31] = -9;
  fake.files.Put(kData, EncodePlayer(p));
  fake.clock.Set("06-30-2026", 3600.0);
  script.Enter().Esc().Esc().Esc();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fake.files.Get(kData), EncodePlayer(p));
}

TEST_F(RecordEditorTest, ListScrollsPastTenPlayers) {
  fake.files.Put(kData, DataFile(12));
  script.Repeat(key::kDown, 10);               // record 11 on row 17
  script.Key(key::kDown).Key(key::kDown);      // record 12; then nothing
  script.Repeat(key::kUp, 11);                 // record 1 on row 8
  script.Key(key::kUp);                        // nothing
  script.Esc();
  EXPECT_EQ(Run(), 0);
  const TextScreen& at11 = script.screens[10];
  EXPECT_EQ(at11.RowText(17, 26, 30), Padded(Name(11), 30));
  EXPECT_EQ(at11.At(17, 26).attr, 0x70);
  EXPECT_EQ(at11.RowText(16, 26, 30), Padded(Name(10), 30));
  EXPECT_EQ(at11.At(16, 26).attr, 0x07);
  EXPECT_EQ(at11.At(16, 25).attr, 0x07);
  EXPECT_EQ(at11.RowText(8, 26, 30), Padded(Name(2), 30));
  const TextScreen& at12 = script.screens[12];
  EXPECT_EQ(at12.RowText(17, 26, 30), Padded(Name(12), 30));
  EXPECT_EQ(at12.RowText(8, 26, 30), Padded(Name(3), 30));
  const TextScreen& top = script.screens[24];
  EXPECT_EQ(top.RowText(8, 26, 30), Padded(Name(1), 30));
  EXPECT_EQ(top.At(8, 26).attr, 0x70);
  EXPECT_EQ(top.RowText(17, 26, 30), Padded(Name(10), 30));
  EXPECT_EQ(top.At(17, 56).attr, 0x07);
}

TEST_F(RecordEditorTest, DeletingRecordTwoOfThreeKeepsABackup) {
  fake.files.Put(kData, DataFile(3));
  fake.files.Put(kBackup, "an older backup");
  script.Key(key::kDown).Key(key::kDel);
  script.Char('q').Char('Y');
  script.Esc();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(script.screens[2].RowText(20, 8, 5), Marker(56));
  EXPECT_EQ(fake.files.Get(kData), EncodePlayer(Player(1, Name(1))) + EncodePlayer(Player(3, Name(3))));
  EXPECT_EQ(fake.files.Get(kBackup), DataFile(3));
  // The list starts again with the two that are left.
  const TextScreen& list = script.screens.back();
  EXPECT_EQ(list.RowText(9, 26, 30), Padded(Name(3), 30));
  EXPECT_EQ(list.RowText(10, 26, 30), std::string(30, ' '));
}

TEST_F(RecordEditorTest, DeletePromptNoOrEscKeepsTheFile) {
  for (int answer : {int{'n'}, int{'N'}, key::kEsc}) {
    platform::FakeEnv env;
    env.clock.Set("06-21-2026", 3600.0);
    env.files.Put("QUINTARA.SLB", fake.files.Get("QUINTARA.SLB"));
    env.files.Put(kData, DataFile(3));
    KeyScript keys(env);
    keys.Key(key::kDown).Key(key::kDel).Key(answer).Esc();
    EXPECT_EQ(RunRecordEditor(), 0);
    EXPECT_EQ(env.files.Get(kData), DataFile(3));
    EXPECT_FALSE(env.files.Has(kBackup));
    EXPECT_EQ(keys.screens.back().At(8, 26).attr, 0x70) << "the list starts again";
  }
}

TEST_F(RecordEditorTest, DeletingTheLastRecordEndsWithNothingToEdit) {
  fake.files.Put(kData, DataFile(1));
  script.Key(key::kDel).Char('y');
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fake.files.Get(kData), "");
  EXPECT_EQ(fake.files.Get(kBackup), DataFile(1));
  EXPECT_EQ(fake.screen.RowText(1, 1, 21), "No Records To Edit...");
}

TEST_F(RecordEditorTest, AFailedDeletionLeavesTheDataFileAsItWas) {
  // The writes of a deletion: the backup's temporary and its rename, then
  // the new data file's temporary and its rename. Each fails in turn, as
  // a disk's input/output error (72).
  for (int failing : {1, 2, 3, 4}) {
    SCOPED_TRACE(failing);
    platform::FakeEnv env;
    env.clock.Set("06-21-2026", 3600.0);
    env.files.Put("QUINTARA.SLB", fake.files.Get("QUINTARA.SLB"));
    env.files.Put(kData, DataFile(3));
    KeyScript keys(env);
    keys.Key(key::kDown).Key(key::kDel).Char('Y');
    env.files.FailWriteAfter(failing);
    EXPECT_EQ(RunRecordEditor(), 1);
    EXPECT_TRUE(keys.Done());
    EXPECT_EQ(env.files.Get(kData), DataFile(3));
    // The backup is there once its rename is done, and whole.
    EXPECT_EQ(env.files.Has(kBackup), failing > 2);
    if (failing > 2) {
      EXPECT_EQ(env.files.Get(kBackup), DataFile(3));
    }
    EXPECT_EQ(env.files.FileNames().size(), failing > 2 ? 3u : 2u);
    EXPECT_EQ(At(env.screen, 1, 1, "An Error 72" + kErrorTail), "An Error 72" + kErrorTail);
    EXPECT_EQ(env.files.OpenCount(kData), 0);
  }
}

TEST_F(RecordEditorTest, FailedRenameLeavesTheDataFileInPlace) {
  fake.files.Put(kData, DataFile(2));
  script.Key(key::kDel).Char('Y');
  fake.files.FailWriteAfter(1);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(fake.files.Get(kData), DataFile(2));
  EXPECT_EQ(At(fake.screen, 1, 1, "An Error 72" + kErrorTail), "An Error 72" + kErrorTail);
}

// A player file of several megabytes: three players, a run of records of
// zero bytes (what a door leaves where it wrote a record far beyond the
// end) and two more players at the end.
std::string LargeSparseFile() {
  std::string data = DataFile(3);
  data += std::string(6000 * kPlayerRecSize, '\0');
  data += EncodePlayer(Player(8, Name(8))) + EncodePlayer(Player(9, Name(9)));
  return data;
}

// A deletion stopped at each of its writes in turn: the data file is as it
// was, the backup as it was or whole, nothing else is left; the first run
// that is not stopped deletes the record.
TEST_F(RecordEditorTest, ADeletionFromALargeFileStoppedAtEveryWrite) {
  const std::string original = LargeSparseFile();
  std::string expected = original;
  expected.erase(kPlayerRecSize, kPlayerRecSize);  // record 2
  int failing = 1;
  for (;; ++failing) {
    SCOPED_TRACE(failing);
    platform::FakeEnv env;
    env.clock.Set("06-21-2026", 3600.0);
    env.files.Put("QUINTARA.SLB", fake.files.Get("QUINTARA.SLB"));
    env.files.Put(kData, original);
    KeyScript keys(env);
    keys.Key(key::kDown).Key(key::kDel).Char('Y').Esc();
    env.files.FailWriteAfter(failing);
    const int status = RunRecordEditor();
    if (status == 0) {
      EXPECT_EQ(env.files.Get(kData), expected);
      EXPECT_EQ(env.files.Get(kBackup), original);
      EXPECT_EQ(env.files.FileNames().size(), 3u);
      break;
    }
    ASSERT_EQ(status, 1);
    EXPECT_EQ(env.files.Get(kData), original);
    if (env.files.Has(kBackup)) {
      EXPECT_EQ(env.files.Get(kBackup), original);
    }
    EXPECT_EQ(env.files.FileNames().size(), env.files.Has(kBackup) ? 3u : 2u) << "a temporary was left";
    ASSERT_LT(failing, 100);
  }
  // The zero records are not written one by one.
  EXPECT_LE(failing, 10);
}

// On disk, a sparse player file's copies are sparse too: the deletion
// writes what the records hold, not the length of the file.
TEST_F(RecordEditorTest, ASparsePlayerFileStaysSparse) {
  char name[] = "/tmp/quintara_editor_XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string dir = name;
  const std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  constexpr uint64_t kRecords = 400000;  // about 200 MB
  {
    std::ofstream out("QUINTARA.DAT", std::ios::binary);
    out << DataFile(3);
  }
  std::filesystem::resize_file("QUINTARA.DAT", (kRecords - 1) * kPlayerRecSize);
  {
    std::ofstream out("QUINTARA.DAT", std::ios::binary | std::ios::app);
    out << EncodePlayer(Player(9, Name(9)));
  }
  {
    std::ofstream out("QUINTARA.SLB", std::ios::binary);
    out << fake.files.Get("QUINTARA.SLB");
  }
  platform::PosixFileSystem disk;
  fake.env.files = &disk;
  script.Key(key::kDel).Char('Y').Esc();  // record 1
  EXPECT_EQ(Run(), 0);
  fake.env.files = &fake.files;
  auto blocks = [](const char* file) {
    struct stat st {};
    EXPECT_EQ(stat(file, &st), 0) << file;
    return static_cast<uint64_t>(st.st_blocks) * 512;
  };
  EXPECT_EQ(std::filesystem::file_size("QUINTARA.OLD"), kRecords * kPlayerRecSize);
  EXPECT_EQ(std::filesystem::file_size("QUINTARA.DAT"), (kRecords - 1) * kPlayerRecSize);
  EXPECT_LE(blocks("QUINTARA.OLD"), uint64_t{8} << 20);
  EXPECT_LE(blocks("QUINTARA.DAT"), uint64_t{8} << 20);
  std::ifstream in("QUINTARA.DAT", std::ios::binary);
  std::string first(2 * kPlayerRecSize, '\0');
  in.read(first.data(), static_cast<std::streamsize>(first.size()));
  EXPECT_EQ(first, EncodePlayer(Player(2, Name(2))) + EncodePlayer(Player(3, Name(3))));
  in.seekg(static_cast<std::streamoff>((kRecords - 2) * kPlayerRecSize));
  std::string last(kPlayerRecSize, '\0');
  in.read(last.data(), static_cast<std::streamsize>(last.size()));
  EXPECT_EQ(last, EncodePlayer(Player(9, Name(9))));
  std::filesystem::current_path(cwd);
  std::filesystem::remove_all(dir);
}

TEST(RecordValues, ScoresFromText) {
  struct {
    const char* text;
    Score value;
  } cases[] = {
      {"1,500", 10000},
      {"1500", 15000000},
      {"  42  ", 420000},
      {"12.5", 125000},
      {"5e3", 50000000},
      {"0.00005", 0},   // half a unit rounds to the even neighbour
      {"0.00015", 2},
      {"0.00025", 2},
      {"abc", 0},
      {"", 0},
      {"-5", 0},
      {"922337203685477", 922337203685477 * kScoreUnit},
      {"922337203685478", 922337203685477 * kScoreUnit},
      {"1E30", 922337203685477 * kScoreUnit},
      {"1E-30", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ScoreFromText(c.text), c.value) << c.text;
}

TEST(RecordValues, CountsFromText) {
  struct {
    const char* text;
    int16_t value;
  } cases[] = {
      {"7", 7},     {"2.5", 2},     {"3.5", 4},   {"32767", 32767}, {"32768", 32767},
      {"70000", 32767}, {"1E9", 32767}, {"-4", 0}, {"-40000", 0},    {"", 0},
      {"1,2", 1},   {"x9", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CountFromText(c.text), c.value) << c.text;
}

}  // namespace
