#include "door/utilities.h"
#include "door/view_help.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "door/door_session.h"
#include "door/test_session.h"
#include "formats/test_screen_library.h"
#include "platform/fake_env.h"

namespace {

class UtilitiesTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::ResetProgramState(); }
  platform::FakeEnv env;
};

TEST_F(UtilitiesTest, DaysInMonthFollowsTheGregorianRule) {
  struct Case {
    const char* date;
    int days;
  } cases[] = {
      {"02-10-2000", 29},  // divisible by 400
      {"02-10-2024", 29},  // by 4, not by 100
      {"02-10-1900", 28},  // by 100, not by 400
      {"02-10-2023", 28},  {"01-31-2023", 31}, {"04-01-2023", 30}, {"06-30-2023", 30},
      {"09-09-2023", 30},  {"11-11-2023", 30}, {"12-25-2023", 31}, {"07-04-2023", 31},
  };
  for (const Case& c : cases) {
    env.clock.Set(c.date, 100);
    EXPECT_EQ(DaysInMonth(), c.days) << c.date;
  }
  EXPECT_EQ(Session.CurrentProc, "DaysInMonth%");
}

TEST_F(UtilitiesTest, DaySymbolSuffixes) {
  struct Case {
    int day;
    const char* text;
  } cases[] = {
      {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {11, "11th"}, {12, "12th"}, {13, "13th"},
      {20, "20th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {24, "24th"}, {30, "30th"}, {31, "31st"},
      {32, ""},     {-1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DaySymbol(c.day), c.text) << c.day;
  env.clock.Set("03-22-2026", 100);
  EXPECT_EQ(DaySymbol(0), "22nd");
  EXPECT_EQ(Session.CurrentProc, "DaySymbol%");
}

TEST_F(UtilitiesTest, MonthNamesAndLastMonth) {
  EXPECT_EQ(MonthName(1), "January");
  EXPECT_EQ(MonthName(9), "September");
  EXPECT_EQ(MonthName(12), "December");
  EXPECT_EQ(MonthName(13), "");
  EXPECT_EQ(MonthName(-2), "");
  env.clock.Set("05-01-2026", 100);
  EXPECT_EQ(MonthName(0), "May");
  EXPECT_EQ(Session.CurrentProc, "MonthName$");
  EXPECT_EQ(LastMonth(), "April");
  EXPECT_EQ(Session.CurrentProc, "LastMonth$");
  env.clock.Set("01-15-2026", 100);
  EXPECT_EQ(LastMonth(), "December");
}

TEST_F(UtilitiesTest, DollarGroupsDigits) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {" 999", "999"},
      {" 1000", "1,000"},
      {"123456", "123,456"},
      {"1234567", "1,234,567"},
      {" 922337203685477", "922,337,203,685,477"},
      {"", ""},
      {"   ", ""},
      {" 0", "0"},
      {"-1234", "-1,234"},
      {"-123456", "-123,456"},
      {"1234.5", "1,234.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(Dollar(c.in), c.out) << c.in;
  EXPECT_EQ(Session.CurrentProc, "Dollar$");
}

TEST_F(UtilitiesTest, FormatRankLinesUpOnThePeriod) {
  struct Case {
    int rank, lead, trail;
    const char* text;
  } cases[] = {
      {7, 0, 3, "  7.   "}, {123, 0, 0, "123."}, {42, 0, 0, " 42."},  {1, 2, 1, "    1. "},
      {10, -5, 0, "10."},    {5, -5, -2, "5."},   {1000, 1, 0, " 1000."},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatRank(c.rank, c.lead, c.trail), c.text) << c.rank;
  EXPECT_EQ(Session.CurrentProc, "FormatRank");
}

// Help pages: each screen of the library shows its own number in brackets.
class ViewHelpTest : public UtilitiesTest {
 protected:
  void SetUp() override {
    UtilitiesTest::SetUp();
    env.screen.SetWindow(1, 23);
    StartTestSession({.remote = true, .minutes = 60, .color = false});
    Session.ShowTimeFields = true;
    std::map<int, std::string> screens;
    for (int n : {18, 19, 20}) screens[n] = "[" + std::to_string(n) + "]";
    for (int n = 87; n <= 94; ++n) screens[n] = "[" + std::to_string(n) + "]";
    env.files.Put("QUINTARA.SLB", BuildTestLibrary(screens));
  }
  // The screen numbers in the order they were sent.
  std::string ScreensShown() {
    std::string shown;
    const std::string& sent = env.link.sent();
    for (size_t at = sent.find('['); at != std::string::npos; at = sent.find('[', at + 1)) {
      size_t close = sent.find(']', at);
      if (close != std::string::npos && close > at + 1 &&
          sent.substr(at + 1, close - at - 1).find_first_not_of("0123456789") == std::string::npos) {
        shown += sent.substr(at, close - at + 1);
      }
    }
    return shown;
  }
};

TEST_F(ViewHelpTest, PagesWithPromptsBetweenAndAClosingPrompt) {
  env.link.PushIncoming("1234567z");
  ViewHelp(8, 87);
  EXPECT_EQ(ScreensShown(), "[18][87][19][88][19][89][19][90][19][91][19][92][19][93][19][94][20]");
  // Between pages the page area and the prompt row are blanked.
  EXPECT_NE(env.link.sent().find("\x1b[4;1H\x1b[K"), std::string::npos);
  EXPECT_NE(env.link.sent().find("\x1b[21;1H\x1b[K\x1b[23;1H\x1b[K"), std::string::npos);
  const std::string closing = "\x1b[23;26H\x1b[K";
  EXPECT_EQ(env.link.sent().substr(env.link.sent().size() - closing.size()), closing);
  EXPECT_FALSE(Session.ShowTimeFields);
}

TEST_F(ViewHelpTest, AAtAPromptEndsAtOnce) {
  env.link.PushIncoming("!xya");  // "!" is not a key of the prompt's class
  ViewHelp(8, 87);
  EXPECT_EQ(ScreensShown(), "[18][87][19][88][19][89][19]");
}

}  // namespace
