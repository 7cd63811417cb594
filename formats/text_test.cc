#include "formats/text.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The helpers were first written for the door's utilities; the suite keeps
// that name so that the tests keep theirs.
class UtilitiesTest : public ::testing::Test {};

TEST_F(UtilitiesTest, DaysBetweenDates) {
  struct Case {
    const char* from;
    const char* to;
    int64_t days;
  } cases[] = {
      {"06-30-2026", "06-30-2026", 0},  {"06-30-2026", "07-01-2026", 1},  {"07-01-2026", "06-30-2026", -1},
      {"12-31-2026", "01-01-2027", 1},  {"02-28-2024", "03-01-2024", 2},  // leap day between
      {"02-28-2023", "03-01-2023", 1},  {"02-28-1900", "03-01-1900", 1},  {"02-28-2000", "03-01-2000", 2},
      {"01-01-2026", "01-01-2027", 365}, {"01-01-2024", "01-01-2025", 366},
      {"", "07-01-2026", 0},            {"06-31-2026", "07-01-2026", 0},  // no such date
      {"06-30-2026", "7-1-2026", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DaysBetween(c.from, c.to), c.days) << c.from << " to " << c.to;
}

TEST_F(UtilitiesTest, NumericValueReadsTheNumberAtTheStart) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"42", 42},          {"   42", 42},       {"-7", -7},         {"+7", 7},         {"3.25", 3.25},
      {".5", 0.5},         {"12abc", 12},       {"1.5.5", 1.5},     {"1E3", 1000},     {"2.5e-1", 0.25},
      {"1D2", 100},        {"1E", 1},           {"1e+", 1},         {"abc", 0},        {"", 0},
      {"-", 0},            {"  -  5", 0},       {"4 2", 4},         {"007", 7},        {"1e400", std::numeric_limits<double>::max()},
      {"1e-400", 0},       {"\t9", 9},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value) << c.text;
}

TEST_F(UtilitiesTest, NumericValueRoundedHalvesToEvenAndSaturates) {
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  const int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    const char* text;
    int64_t value;
  } cases[] = {
      {"2.5", 2},
      {"3.5", 4},
      {"-2.5", -2},
      {"-3.5", -4},
      {"2.50001", 3},
      {"2.4999", 2},
      {"0.5", 0},
      {"1.5", 2},
      {"  17 minutes", 17},
      {"9223372036854775807", kMax},
      {"9223372036854775808", kMax},
      {"99999999999999999999999", kMax},
      {"-9223372036854775808", kMin},
      {"-9223372036854775809", kMin},
      {"1e30", kMax},
      {"-1e30", kMin},
      {"25E-1", 2},
      {"922337203685477", 922337203685477},
      {"x", 0},
      {"0.0000001", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(NumericValueRounded(c.text), c.value) << c.text;
}

TEST_F(UtilitiesTest, TextHelpers) {
  EXPECT_EQ(Trim("  John Smith \r\n"), "John Smith");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Upper("abc Xyz 1-2"), "ABC XYZ 1-2");
  EXPECT_EQ(NumberText(0), " 0");
  EXPECT_EQ(NumberText(53), " 53");
  EXPECT_EQ(NumberText(-4), "-4");
  EXPECT_EQ(NumberText(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(ScoreDigits(12340000), "1234");
  EXPECT_EQ(ScoreDigits(9223372036854775807), "922337203685477");
  EXPECT_EQ(ScoreDigits(15000), "1");
  EXPECT_EQ(ScoreDigits(-15000), "-1");
  EXPECT_EQ(ScoreDigits(-9223372036854775807 - 1), "-922337203685477");
  EXPECT_EQ(ScoreDigits(0), "0");
  EXPECT_EQ(BlankControls(std::string("A\x01" "B\x1b[2J\x7f", 8)), "A B [2J ");
}

TEST(DatePartsOf, ReadsEachPieceAndZeroWhereThereIsNone) {
  const struct {
    const char* date;
    int month, day, year;
  } cases[] = {
      {"06-15-2026", 6, 15, 2026}, {"12-31-1999", 12, 31, 1999}, {"", 0, 0, 0},
      {"06-15", 6, 15, 0},         {"xx-yy-zzzz", 0, 0, 0},       {"06-15-26", 6, 15, 0},
  };
  for (const auto& c : cases) {
    DateParts parts = DatePartsOf(c.date);
    EXPECT_EQ(parts.month, c.month) << c.date;
    EXPECT_EQ(parts.day, c.day) << c.date;
    EXPECT_EQ(parts.year, c.year) << c.date;
  }
}

}  // namespace

TEST(MonthNameOf, NamesTheTwelveMonthsAndNothingElse) {
  const std::pair<int, const char*> cases[] = {{1, "January"}, {2, "February"}, {9, "September"}, {12, "December"},
                                               {0, ""},        {13, ""},        {-1, ""}};
  for (const auto& [month, name] : cases) EXPECT_EQ(MonthNameOf(month), name) << month;
}
