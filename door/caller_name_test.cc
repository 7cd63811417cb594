// A caller whose name is empty once its blanks and control codes are taken
// away cannot be told from any other player: every kind of drop file, for a
// caller on the line as for a local session it reports, ends start-up with
// the drop-file failure (stage 4, screen 16), and a local session without
// the sysop's name (configuration line 2) ends with the configuration's
// (stage 2, screen 13).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "door/door_session.h"
#include "door/start_up.h"
#include "formats/node_table.h"
#include "formats/test_screen_library.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"
#include "platform/run_time_error.h"

namespace {

using Lines = std::map<size_t, std::string>;

std::string Text(size_t count, const Lines& set) {
  std::vector<std::string> lines(count);
  for (const auto& [n, text] : set) lines[n - 1] = text;
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

struct Kind {
  const char* file;
  size_t lines;
  Lines remote;            // a caller on the line, name lines included
  Lines local;             // what makes it report a local session
  std::vector<size_t> names;  // the lines the name (and the alias) come from
};

const Kind kKinds[] = {
    {"DOOR.SYS", 52, {{1, "COM1:"}, {2, "38400"}, {10, "Wanda"}, {19, "45"}, {20, "GR"}, {36, "Wanderer"}},
     {{1, "COM0:"}}, {10, 36}},
    {"CALLINFO.BBS", 32, {{1, "Wanda"}, {2, "3"}, {5, "30"}, {6, "COLOR"}, {28, "REMOTE"}}, {{28, "LOCAL"}}, {1}},
    {"SFDOORS.DAT", 20, {{2, "Wanda"}, {5, "19200"}, {7, "25"}, {10, "TRUE"}}, {{5, "0"}}, {2}},
    {"CHAIN.TXT", 21, {{2, "Wanderer"}, {3, "Wanda"}, {14, "1"}, {16, "3600"}, {20, "14400"}}, {{20, "KB"}}, {3, 2}},
    {"DORINFO1.DEF", 13, {{4, "COM1"}, {5, "38400 BAUD"}, {7, "wanda"}, {8, "t"}, {10, "1"}, {12, "40"}},
     {{4, "COM0"}}, {7, 8}},
    {"DOOR32.SYS", 11,
     {{1, "1"}, {2, "5"}, {3, "115200"}, {4, "BBS"}, {5, "17"}, {6, "Wanda"}, {7, "Wanderer"}, {8, "30"}, {9, "50"},
      {10, "1"}, {11, "1"}},
     {{1, "0"}}, {6, 7}},
};

const char* const kEmptyNames[] = {"", "    ", "\x01\x1b\x7f \t"};

std::string Config(const std::string& dropFile, const std::string& sysop) {
  const std::vector<std::string> lines = {"Lantern Cove BBS", sysop, "N", "LOG", "Synchronet", dropFile, "", "", "",
                                          "", "", "3", "2", "20"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class CallerName : public ::testing::Test {
 protected:
  void Fresh(const std::string& commandLine) {
    fake.screen = platform::TextScreen();
    fake.files = platform::MemFileSystem();
    fake.link = platform::FakeLink();
    fake.env.link = &fake.link;
    fake.system = platform::FakeSystem();
    fake.system.command_line = commandLine;
    platform::ResetProgramState();
    Session.GameTitle = "Quintarra";
    Session.GameFileName = "QUINTARA";
    Session.ProgramPrefix = "ZV";
    std::map<int, std::string> screens;
    for (int n = 1; n <= 20; ++n) screens[n] = Pos(1, 1) + "SCREEN " + std::to_string(n);
    fake.files.Put("QUINTARA.SLB", BuildTestLibrary(screens));
    fake.files.Put("DOORINFO.DAT", NewNodeTableBytes());
    fake.clock.Set("06-15-2026", 14 * 3600.0);
  }
  // Runs the start-up step: true when it ended the program.
  bool Ends() {
    try {
      ParaInitialize();
    } catch (const platform::ProgramExit&) {
      return true;
    }
    return false;
  }
  platform::FakeEnv fake;
};

TEST_F(CallerName, AnEmptyNameIsTheDropFileFailureInEveryMode) {
  for (const Kind& kind : kKinds) {
    for (bool local : {false, true}) {
      {
        // The same file with its name gets past the drop file.
        SCOPED_TRACE(std::string(kind.file) + (local ? " local" : " remote") + " with a name");
        Fresh("");
        Lines lines = kind.remote;
        if (local) {
          for (const auto& [n, text] : kind.local) lines[n] = text;
        }
        fake.files.Put(kind.file, Text(kind.lines, lines));
        fake.files.Put("QUINTARA.CFG", Config(kind.file, "Ada Q. Sysop"));
        bool ended = Ends();
        EXPECT_NE(Session.ErrorStage, ErrorStage::kDropFileUnusable);
        EXPECT_EQ(Session.UserName.substr(0, 5), "WANDA");
        if (local) {
          EXPECT_FALSE(ended);
        }
      }
      for (bool alias : {false, true}) {
        for (const char* empty : kEmptyNames) {
          SCOPED_TRACE(std::string(kind.file) + (local ? " local" : " remote") + (alias ? " alias" : "") + " [" +
                       testing::PrintToString(std::string(empty)) + "]");
          Fresh(alias ? "ALIAS" : "");
          Lines lines = kind.remote;
          if (local) {
            for (const auto& [n, text] : kind.local) lines[n] = text;
          }
          for (size_t n : kind.names) lines[n] = empty;
          fake.files.Put(kind.file, Text(kind.lines, lines));
          fake.files.Put("QUINTARA.CFG", Config(kind.file, "Ada Q. Sysop"));
          ASSERT_TRUE(Ends());
          EXPECT_EQ(Session.ErrorStage, ErrorStage::kDropFileUnusable);
          EXPECT_EQ(fake.screen.RowText(1, 1, 9), "SCREEN 16");
          EXPECT_TRUE(Session.UserName.empty());
          EXPECT_FALSE(Session.PortOpen);
        }
      }
    }
  }
}

TEST_F(CallerName, TheLocalSysopWithoutANameIsTheConfigurationsFailure) {
  for (const char* empty : kEmptyNames) {
    SCOPED_TRACE(testing::PrintToString(std::string(empty)));
    Fresh("LOCAL");
    fake.files.Put("QUINTARA.CFG", Config("DOOR.SYS", empty));
    ASSERT_TRUE(Ends());
    EXPECT_EQ(Session.ErrorStage, ErrorStage::kConfiguration);
    EXPECT_EQ(fake.screen.RowText(1, 1, 9), "SCREEN 13");
    EXPECT_NE(fake.files.Get("QUINTARA.ERR").find("configuration line 2"), std::string::npos);

    // With ALIAS the sysop plays as "SYSOP": no name is needed.
    Fresh("LOCAL ALIAS");
    fake.files.Put("QUINTARA.CFG", Config("DOOR.SYS", empty));
    ASSERT_FALSE(Ends());
    EXPECT_EQ(Session.UserName, "SYSOP");
  }
}

}  // namespace
