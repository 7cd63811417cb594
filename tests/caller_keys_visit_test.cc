// The caller's keys as the real door reads them on each kind of link: a
// sequence is one key or none, never its bytes as keys.
#include <gtest/gtest.h>

#include <string>

#include "tests/caller_harness.h"

namespace {

using e2e::Mode;
using e2e::Visit;

const std::string E = "\x1b";

struct ModeCase {
  const char* name;
  Mode mode;
};
const ModeCase kModes[] = {{"UART", Mode::kUart}, {"FOSSIL", Mode::kFossil}, {"telnet", Mode::kTelnet}};

TEST(CallerKeys, SequencesAreWholeKeysInEveryMode) {
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(c.name);
    Visit visit(c.mode);
    if (c.mode == Mode::kTelnet) {
      visit.UseDropFile("DOOR32.SYS", e2e::Door32Sys(2, Visit::kTelnetFd, "Tessa Quill", 30));
    } else {
      visit.UseDropFile("DOOR.SYS", e2e::DoorSys("Tessa Quill", 30));
    }
    visit.Start();
    visit.ThroughStartUp();

    // At the main menu: a 20-byte sequence whose last bytes are "1A", Home
    // and F1 are no keys; nothing starts and nothing is drawn.
    size_t before = visit.caller->received().size();
    visit.caller->Send(E + "[5;5;5;5;5;5;5;5;1A" + E + "[H" + E + "OP");
    visit.caller->Settle(300);
    EXPECT_EQ(visit.caller->received().size(), before) << visit.caller->ScreenText();

    // The score card's day: 1, Up (refused), DEL (erases the 1), 2, and
    // Enter as CR NUL: the NUL is part of the Enter and does not turn the
    // card's page.
    ASSERT_TRUE(visit.Answer("3", "which day"));
    visit.caller->Settle(100);
    visit.caller->Type("1");
    visit.caller->Send(E + "[A");
    visit.caller->Type("\x7f" "2");
    visit.caller->Send(std::string("\r") + '\0');
    ASSERT_TRUE(visit.caller->WaitForScreen("2nd Score Card")) << visit.caller->ScreenText();
    visit.caller->Settle(300);
    EXPECT_NE(visit.caller->ScreenText().find("2nd Score Card"), std::string::npos) << visit.caller->ScreenText();
    // Down is the page's "any key".
    ASSERT_TRUE(visit.Answer(E + "[B", e2e::kMainMenuText));

    ASSERT_TRUE(visit.Answer("7", e2e::kQuitQuestionText));
    visit.caller->Send("Y");
    ASSERT_EQ(visit.Ended(), 0) << visit.caller->ScreenText();
    EXPECT_EQ(e2e::OutReasons(visit.dir), std::vector<std::string>{"Quit Before Playing"});
  }
}

}  // namespace
