// The caller's socket on descriptors 0, 1 and 2, as inetd and systemd's
// Accept=yes hand a caller over, with each word that may name the link:
// what the door would tell the sysop (here that QUINTARA_CONSOLE names no
// terminal) never reaches the caller; it is a note in the failure report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/caller_harness.h"

namespace {

using e2e::Mode;
using e2e::Visit;

TEST(CallerHandover, SocketOnEveryStandardDescriptorGetsNothingOfTheSysops) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    bool door32;  // DOOR32.SYS names the socket (handle 0)
  } cases[] = {
      {"DOOR32.SYS", {}, true},
      {"SOCKET=0", {"SOCKET=0"}, false},
      {"FOSSIL", {"FOSSIL"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Visit visit(Mode::kSocketOnAll);
    if (c.door32) {
      visit.UseDropFile("DOOR32.SYS", e2e::Door32Sys(2, 0, "Ada Wren", 30));
    } else {
      visit.UseDropFile("DOOR.SYS", e2e::DoorSys("Ada Wren", 30));
    }
    visit.options.env["QUINTARA_CONSOLE"] = "/nonexistent/console";
    visit.Start(c.words);
    visit.ThroughStartUp();
    ASSERT_TRUE(visit.Answer("7", e2e::kQuitQuestionText));
    visit.caller->Send("Y");
    ASSERT_EQ(visit.Ended(), 0) << visit.caller->ScreenText();
    visit.caller->Pump(100);
    const std::string& sent = visit.caller->raw();
    EXPECT_EQ(sent.find("quintara:"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("nonexistent"), std::string::npos) << sent;
    EXPECT_EQ(e2e::OutReasons(visit.dir), std::vector<std::string>{"Quit Before Playing"});
    EXPECT_NE(visit.dir.Read("QUINTARA.ERR")
                  .find("QUINTARA_CONSOLE=/nonexistent/console: No such file or directory; the console stays in memory"),
              std::string::npos)
        << visit.dir.Read("QUINTARA.ERR");
  }
}

}  // namespace
