#include "door/error_stage.h"

#include <gtest/gtest.h>

namespace {

// Every code from 0 to 11: the screen that explains a failure at the stage
// and the words the failure report gives it.
TEST(ErrorStageTest, ScreenAndTextOfEveryCode) {
  const struct {
    int code;
    int screen;
    const char* text;
  } cases[] = {
      {0, 0, "Start-Up"},
      {1, 10, "Command Line"},
      {2, 13, "Configuration File"},
      {3, 15, "Drop File Missing"},
      {4, 16, "Drop File Unusable"},
      {5, 0, "Start-Up"},
      {6, 0, "Start-Up"},
      {7, 0, "Start-Up"},
      {8, 17, "Time Setting And Link"},
      {9, 0, "Start-Up"},
      {10, 11, "Unknown Drop File Kind"},
      {11, 0, "Start-Up"},
  };
  for (const auto& c : cases) {
    const ErrorStage stage = static_cast<ErrorStage>(c.code);
    EXPECT_EQ(StageScreen(stage), c.screen) << c.code;
    EXPECT_STREQ(StageText(stage), c.text) << c.code;
  }
}

}  // namespace
