// Remote visits as a BBS runs them: the caller on a serial line (a
// pseudo-terminal in UART mode), on standard input and output (FOSSIL
// mode), on a DOOR32.SYS telnet socket, and with a UTF-8 terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/caller_harness.h"

namespace {

using e2e::Mode;
using e2e::Visit;

std::string DropFileFor(Mode mode, const std::string& name, int minutes = 30) {
  if (mode == Mode::kTelnet) return e2e::Door32Sys(2, Visit::kTelnetFd, name, minutes);
  return e2e::DoorSys(name, minutes);
}
const char* DropFileName(Mode mode) { return mode == Mode::kTelnet ? "DOOR32.SYS" : "DOOR.SYS"; }

struct ModeCase {
  const char* name;
  Mode mode;
};
const ModeCase kModes[] = {{"UART", Mode::kUart}, {"FOSSIL", Mode::kFossil}, {"telnet", Mode::kTelnet}};

TEST(RemoteVisit, QuitFromTheMainMenuInEveryMode) {
  E2E_REQUIRE_DOOR();
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(c.name);
    Visit visit(c.mode);
    visit.UseDropFile(DropFileName(c.mode), DropFileFor(c.mode, "Tessa Quill"));
    visit.Start();
    visit.ThroughStartUp();
    ASSERT_TRUE(visit.Answer("7", e2e::kQuitQuestionText));
    visit.caller->Send("Y");
    ASSERT_EQ(visit.Ended(), 0) << visit.dir.Read("door.stderr") << visit.caller->ScreenText();
    EXPECT_EQ(e2e::OutReasons(visit.dir), std::vector<std::string>{"Quit Before Playing"});
    EXPECT_FALSE(visit.dir.Exists("QUINTARA.ERR")) << visit.dir.Read("QUINTARA.ERR");
    if (c.mode == Mode::kTelnet) {
      EXPECT_EQ(visit.caller->telnet_commands().substr(0, 6), "\xff\xfb\x01\xff\xfb\x03");
    }
  }
}

TEST(RemoteVisit, FossilModeWithoutACallerOnStandardInputIsRefused) {
  E2E_REQUIRE_DOOR();
  Visit visit(Mode::kFossil);
  visit.UseDropFile("DOOR.SYS", e2e::DoorSys("Tessa Quill", 30));
  visit.options.args = {"FOSSIL"};
  visit.options.faketime = "+0 x10";  // the 5-second pause passes quickly
  visit.door.Start(visit.dir, visit.options);  // standard input and output: /dev/null
  ASSERT_EQ(visit.Ended(10), 0);
  std::string report = visit.dir.Read("QUINTARA.ERR");
  EXPECT_EQ(report.rfind("Quintarra ERROR 255 on ", 0), 0u) << report;
  EXPECT_NE(report.find("\r\nLast Precedure Was: "), std::string::npos) << report;
}

}  // namespace
