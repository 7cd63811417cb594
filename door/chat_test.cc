#include "door/chat.h"

#include <gtest/gtest.h>

#include <string>

#include "door/door_session.h"
#include "door/input_test_fixture.h"
#include "formats/test_screen_library.h"
#include "platform/fake_env.h"
#include "platform/text_screen.h"

namespace {

using door_test::InputTest;

TEST_F(InputTest, ChatWritesBothAreasAndRestoresTheScreen) {
  env.files.Put("QUINTARA.SLB", BuildTestLibrary({{22, Pos(6, 17) + "+--chat--+"}}));
  for (int r = 5; r <= 17; ++r) {
    std::string row;
    for (int c = 1; c <= 80; ++c) row += static_cast<char>(1 + (r * 7 + c) % 250);
    env.screen.WriteDirect(r, 1, row, 0x1E);
  }
  env.screen.Set(9, 30, {'\a', 0x9C});
  platform::TextScreen before = env.screen;

  env.keyboard.PushText("Hi\bo");
  env.link.PushIncoming("yo\rz");
  env.keyboard.PushChar(27);
  env.screen.SetCursor(3, 4);
  Session.CurFg = 10;
  ChatMode();

  std::string sent = env.link.sent();
  EXPECT_NE(sent.find(At(7, 20) + E + "[1;33m" + "H"), std::string::npos);
  EXPECT_NE(sent.find(At(7, 22) + "\b \b"), std::string::npos);
  EXPECT_NE(sent.find(At(7, 21) + E + "[1;33m" + "o"), std::string::npos);
  EXPECT_NE(sent.find(At(12, 20) + E + "[1;36m" + "y"), std::string::npos);
  EXPECT_NE(sent.find(At(13, 19) + E + "[1;36m" + " "), std::string::npos);  // carriage return
  EXPECT_NE(sent.find(At(13, 20) + E + "[1;36m" + "z"), std::string::npos);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(env.screen.At(r, c), before.At(r, c)) << r << "," << c;
  }
  EXPECT_EQ(Session.CurFg, 10);
}

TEST_F(InputTest, ChatAreaWrapsAndStartsOver) {
  env.files.Put("QUINTARA.SLB", BuildTestLibrary({{22, Pos(6, 17) + "chat"}}));
  // 42 characters fill a row (columns 20 to 61); four rows fill the area.
  env.keyboard.PushText(std::string(42, 'a').c_str());
  env.keyboard.PushChar('b');
  env.keyboard.PushText(std::string(42 * 3 - 1, 'c').c_str());
  env.keyboard.PushChar('d');
  env.keyboard.PushChar(27);
  ChatMode();
  std::string sent = env.link.sent();
  EXPECT_NE(sent.find(At(7, 61) + E + "[1;33m" + "a"), std::string::npos);
  EXPECT_NE(sent.find(At(8, 20) + E + "[1;33m" + "b"), std::string::npos);
  for (int r = 7; r <= 10; ++r) EXPECT_NE(sent.find(At(r, 20) + std::string(43, ' ')), std::string::npos) << r;
  EXPECT_NE(sent.find(At(7, 20) + E + "[1;33m" + "d"), std::string::npos);
}

}  // namespace
