#include "door/line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "door/door_session.h"
#include "door/input_test_fixture.h"
#include "formats/test_screen_library.h"
#include "platform/fake_env.h"
#include "platform/keyboard.h"

namespace {

using door_test::InputTest;

TEST_F(InputTest, LineEditingWithADefault) {
  struct Case {
    std::string initial;
    int maxLen;
    std::string keys;
    std::string result;
  } cases[] = {
      {"ABC", 10, "\r", "ABC"},
      {"ABC", 10, "X\r", "X"},
      {"ABC", 10, "\bX\r", "ABX"},
      {"ABC", 10, "\b\b\b\b\bQ\r", "Q"},
      {"", 3, "HELLO\r", "HEL"},
      {"", 5, "AB\aC\r", "AC"},
      {"", 5, "\b\r", ""},
      // A default longer than its field is cut to the field.
      {"ABCDEFGH", 4, "\r", "ABCD"},
      {"ABCDEFGH", 4, "\bX\r", "ABCX"},
      {"ABCDEFGH", 4, "YZ\r", "YZ"},
  };
  for (const Case& c : cases) {
    SetUp();
    env.link.PushIncoming(c.keys);
    Session.DisplayText = c.initial;
    KeyBrd(5, 10, 15, 1, c.maxLen, kAnyKey, 0);
    EXPECT_EQ(Session.LastKey, c.result) << c.initial << " / " << c.keys;
    std::string field = c.result;
    field.resize(static_cast<size_t>(c.maxLen), ' ');
    EXPECT_EQ(env.screen.RowText(5, 10, c.maxLen), field) << c.initial << " / " << c.keys;
    EXPECT_EQ(env.screen.RowText(5, 10 + c.maxLen, 1), " ");
  }
}

TEST_F(InputTest, LineFieldBytesForTheCaller) {
  env.link.PushIncoming("AB\b\r");
  KeyBrd(5, 10, 15, 1, 3, kAnyKey, 1);
  const std::string colours = E + "[1;37m" + E + "[44m";
  EXPECT_EQ(env.link.sent(), colours + colours + At(5, 10) + "   " + At(5, 10) + At(5, 10) + "A" + At(5, 11) +
                                 "B" + "\b \b");
  EXPECT_EQ(Session.LastKey, "A");

  SetUp();
  env.link.PushIncoming("AB\r");
  KeyBrd(5, 10, -1, -1, 3, kAnyKey, 0);
  EXPECT_EQ(env.link.sent(), At(5, 10) + "   " + At(5, 10) + "AB");
  EXPECT_EQ(env.screen.At(5, 10).ch, 'A');
  EXPECT_TRUE(env.screen.CursorVisible());
}

TEST_F(InputTest, PromptIsPrintedAtTheCursor) {
  env.link.PushIncoming("y");
  Session.DisplayText = "Sure? ";
  EXPECT_EQ(GetKey(kLetters), "y");
  EXPECT_EQ(env.link.sent(), "Sure? ");
  EXPECT_EQ(env.screen.RowText(1, 1, 6), "Sure? ");
}

TEST_F(InputTest, KeyClasses) {
  struct Case {
    int inputClass;
    std::string keys;
    std::string result;
  } cases[] = {
      {kDigits, "A7", "7"},         {kDigits, "\b 5", "5"},      {kLetters, "1!x", "x"},
      {kLetters, "9 ", " "},        {kLettersDigits, "!.4", "4"}, {kLettersDigits, "\x80Q", "Q"},
      {kAnyKey, "!", "!"},          {kDigits, "\r", "\r"},       {kAnyKey, "\b", "\b"},
      {kAnyKey, std::string(1, '\0'), std::string(1, '\0')},
  };
  for (const Case& c : cases) {
    SetUp();
    env.link.PushIncoming(c.keys);
    EXPECT_EQ(GetKey(c.inputClass), c.result) << c.inputClass << " " << c.keys;
  }
}

TEST_F(InputTest, LocalCursorKeysAreNamedOnlyInLocalMode) {
  struct Case {
    uint8_t scan;
    const char* name;
  } cases[] = {
      {platform::scan::kRight, "ARROW_RT"}, {platform::scan::kLeft, "ARROW_LF"}, {platform::scan::kUp, "ARROW_UP"},
      {platform::scan::kDown, "ARROW_DN"},  {platform::scan::kHome, "HOME"},     {platform::scan::kEnd, "END"},
      {platform::scan::kPgUp, "PAGE_UP"},   {platform::scan::kPgDn, "PAGE_DN"},  {platform::scan::kIns, "INSERT"},
      {platform::scan::kDel, "DELETE"},
  };
  for (const Case& c : cases) {
    SetUp();
    Local();
    env.waiter.on_wait = [&](double) {
      if (!typed) env.keyboard.PushScan(c.scan);
      typed = true;
    };
    EXPECT_EQ(GetKey(kDigits), c.name);
  }
  // With a caller connected the local cursor keys are ignored.
  SetUp();
  env.waiter.on_wait = [&](double) {
    if (typed) return;
    typed = true;
    env.keyboard.PushScan(platform::scan::kUp);
    env.link.PushIncoming("k");
  };
  EXPECT_EQ(GetKey(kAnyKey), "k");
  EXPECT_TRUE(env.keyboard.Empty());
}

TEST_F(InputTest, KeysPressedBeforeTheQuestionAreDropped) {
  Local();
  env.keyboard.PushText("QQ");
  env.keyboard.PushScan(platform::scan::kF1);  // served during the flush
  env.waiter.on_wait = [&](double) {
    if (!typed) env.keyboard.PushChar('z');
    typed = true;
  };
  EXPECT_EQ(GetKey(kAnyKey), "z");
  EXPECT_EQ(Session.EndTime - Session.StartTime, 3660);
}

}  // namespace
