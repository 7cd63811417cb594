#include "door/exit_reason.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Every code from 0 to 11: the callers turned away before playing are the
// ones whose record and bulletins the exit sequence leaves alone.
TEST(ExitReasonTest, TurnedAwayAndPrinted) {
  const struct {
    int code;
    bool turnedAway;
    const char* printed;
  } cases[] = {
      {0, false, "0"},
      {1, false, "1"},
      {2, true, "2 (Already Played Today)"},
      {3, true, "3 (Quit Before Playing)"},
      {4, false, "4 (Normal Exit)"},
      {5, true, "5 (None ANSI - Aborted Game)"},
      {6, true, "6 (Selected No, To Time Adjustment)"},
      {7, false, "7 (No-Input Time-Out)"},
      {8, false, "8 (Carrier Dropped)"},
      {9, false, "9 (Time Limit Exceeded)"},
      {10, false, "10 (Forced Off By Sysop)"},
      {11, false, "11"},
  };
  for (const auto& c : cases) {
    const ExitReason reason = static_cast<ExitReason>(c.code);
    EXPECT_EQ(TurnedAwayBeforePlaying(reason), c.turnedAway) << c.code;
    std::ostringstream out;
    out << reason;
    EXPECT_EQ(out.str(), c.printed);
  }
}

}  // namespace
