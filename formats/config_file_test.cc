#include "formats/config_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/mem_file_system.h"
#include "platform/run_time_error.h"
#include "platform/test_sysop_file.h"

namespace {

// 14 lines, each ending in CR LF.
std::string CfgText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> FullLines() {
  return {"  Harbor Light, Nell's Place  ", "Ada Q. Sysop", "n", "LOG", "Synchronet", "DOOR.SYS",
          "BULLETIN.ASC", "BULLETIN.ANS", "Welcome", "wcnodeid", "nodes\\", "3", "2", "20"};
}

int ErrorOf(std::string_view data) {
  try {
    DoorConfigFromText(data);
  } catch (const platform::RunTimeError& e) {
    return e.number();
  }
  return 0;
}

TEST(TextFileLinesTest, LineEndsAsPackagesWriteThem) {
  struct Case {
    std::string data;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\nb\x1a", {"a", "b"}},
      {"a\r\nb\r\n\x1a", {"a", "b"}},
      {"a\r\n\r\n\r\n", {"a", "", ""}},
      {"\r\n", {""}},
      {"a\r\r\nb", {"a", "", "b"}},
      // Only a trailing Ctrl-Z ends the data; inside a line it and the other
      // control codes read as blanks.
      {std::string("x\0y\x1a" "z\n", 6), {"x y z"}},
      {"\x1a\x1a", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TextFileLines(c.data), c.lines) << testing::PrintToString(c.data);
}

TEST(TextFileLinesTest, LongLinesAreKeptWhole) {
  std::string longLine(100000, 'q');
  std::vector<std::string> lines = TextFileLines(longLine + "\r\nend");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], longLine);
  EXPECT_EQ(lines[1], "end");
}

TEST(DoorConfigTest, ReadsLinesOneToElevenWithTheDoorsTrimRules) {
  std::vector<std::string> lines = FullLines();
  lines[8] = "   " + std::string(49, 'c') + "de   ";  // 51 characters once trimmed
  lines[10] = " c:\\bbs\\nodes\\ ";
  DoorConfig config = DoorConfigFromText(CfgText(lines));
  EXPECT_EQ(config.BbsName, "Harbor Light, Nell's Place");
  EXPECT_EQ(config.SysopName, "Ada Q. Sysop");
  EXPECT_EQ(config.MultiNode, "N");
  EXPECT_EQ(config.LogMode, "LOG");
  EXPECT_EQ(config.BbsType, "Synchronet");
  EXPECT_EQ(config.DropFileName, "DOOR.SYS");
  EXPECT_EQ(config.AsciiBulletinPath, "BULLETIN.ASC");
  EXPECT_EQ(config.AnsiBulletinPath, "BULLETIN.ANS");
  EXPECT_EQ(config.CommentLine, std::string(49, 'c') + "d");
  EXPECT_EQ(config.NodeEnvVar, "WCNODEID");
  EXPECT_EQ(config.NodeTableDir, "C:\\BBS\\NODES\\");
  // Lines 12 to 14 are the main flow's, read separately.
  EXPECT_EQ(config.HandsPerDay, "");
  EXPECT_EQ(config.PlayAheadDay, "");
}

TEST(DoorConfigTest, FewerThanElevenLinesIsInputPastEnd) {
  std::vector<std::string> lines = FullLines();
  lines.resize(10);
  EXPECT_EQ(ErrorOf(CfgText(lines)), platform::kInputPastEnd);
  EXPECT_EQ(ErrorOf(""), platform::kInputPastEnd);
  lines.push_back("last line without its CR LF");
  EXPECT_EQ(ErrorOf(CfgText(lines).substr(0, CfgText(lines).size() - 2)), 0);
}

TEST(PlaySettingsTest, BoundsOfLinesTwelveToFourteen) {
  struct Case {
    const char* line;
    int hands;
    int64_t extra;
    int ahead;
  } cases[] = {
      {"", 1, 0, 31},        {"0", 1, 0, 31},      {"1", 1, 1, 1},       {"3", 3, 3, 3},
      {"5", 5, 5, 5},        {"9", 5, 9, 9},       {"31", 5, 31, 31},    {"32", 5, 32, 31},
      {"-2", 1, -2, 31},     {"2.5", 2, 2, 2},     {"3.5", 4, 4, 4},     {" 4xyz", 4, 4, 4},
      {"abc", 1, 0, 31},     {"1E1", 5, 10, 10},   {"0.4", 1, 0, 31},    {"99999999999", 5, 99999999999, 31},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HandsPerDayValue(c.line), c.hands) << c.line;
    EXPECT_EQ(ExtraDaysValue(c.line), c.extra) << c.line;
    EXPECT_EQ(PlayAheadDayValue(c.line), c.ahead) << c.line;
  }
}

TEST(PlaySettingsTest, ReadsTheFileAndNeedsAllFourteenLines) {
  platform::MemFileSystem files;
  files.Put("QUINTARA.CFG", CfgText(FullLines()));
  PlaySettings settings = ReadPlaySettings(files, "QUINTARA.CFG", platform::Share::kShared);
  EXPECT_EQ(settings.HandsPerDay, 3);
  EXPECT_EQ(settings.ExtraDaysPerDay, 2);
  EXPECT_EQ(settings.PlayAheadDay, 20);

  std::vector<std::string> short_lines = FullLines();
  short_lines.resize(13);
  files.Put("SHORT.CFG", CfgText(short_lines));
  try {
    ReadPlaySettings(files, "SHORT.CFG", platform::Share::kNone);
    ADD_FAILURE() << "a 13-line file was accepted";
  } catch (const platform::RunTimeError& e) {
    EXPECT_EQ(e.number(), platform::kInputPastEnd);
  }
}

TEST(SetupConfigTest, NewSiteWithEveryFieldEmpty) {
  std::string bytes = SetupConfigText(DoorConfig{});
  EXPECT_EQ(bytes, "\r\n\r\n\r\nNOLOG\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
  // And the door reads that file as a site with 1 hand, no extra days and
  // play-ahead day 31.
  DoorConfig door = DoorConfigFromText(bytes);
  EXPECT_EQ(door.LogMode, "NOLOG");
  EXPECT_EQ(door.NodeEnvVar, "");
  PlaySettings settings = PlaySettingsFromText(bytes);
  EXPECT_EQ(settings.HandsPerDay, 1);
  EXPECT_EQ(settings.ExtraDaysPerDay, 0);
  EXPECT_EQ(settings.PlayAheadDay, 31);
}

TEST(SetupConfigTest, SaveTrimsEveryValueAndWritesLogAsWords) {
  DoorConfig config;
  for (int n = 1; n <= kConfigLineCount; ++n) ConfigLine(config, n) = "  v" + std::to_string(n) + " ";
  config.LogMode = "Y";
  EXPECT_EQ(SetupConfigText(config),
            "v1\r\nv2\r\nv3\r\nLOG\r\nv5\r\nv6\r\nv7\r\nv8\r\nv9\r\nv10\r\nv11\r\nv12\r\nv13\r\nv14\r\n");
  for (const char* other : {"N", "", "LOG", "x"}) {
    config.LogMode = other;
    EXPECT_NE(SetupConfigText(config).find("\r\nv3\r\nNOLOG\r\n"), std::string::npos) << other;
  }
}

TEST(SetupConfigTest, SaveReplacesTheWholeFile) {
  platform::MemFileSystem files;
  files.Put("QUINTARA.CFG", std::string(5000, 'o'));
  DoorConfig config;
  config.BbsName = "Nell's Place, Harbor";
  SaveSetupConfig(files, "QUINTARA.CFG", config);
  std::string expected = "Nell's Place, Harbor\r\n\r\n\r\nNOLOG\r\n";
  for (int n = 5; n <= kConfigLineCount; ++n) expected += "\r\n";
  EXPECT_EQ(files.Get("QUINTARA.CFG"), expected);
  // Failing write: the old file stays as it was.
  files.Put("QUINTARA.CFG", "old\r\n");
  files.FailWriteAfter(1);
  EXPECT_THROW(SaveSetupConfig(files, "QUINTARA.CFG", config), platform::RunTimeError);
  EXPECT_EQ(files.Get("QUINTARA.CFG"), "old\r\n");
}

TEST(SetupConfigTest, SaveKeepsTheFileTheSysopPlaced) {
  DoorConfig config;
  config.BbsName = "Harbor Light";
  config.LogMode = "Y";
  platform::SysopFileCases::Run("QUINTARA.CFG", SetupConfigText(config),
                                [&](platform::FileSystem& fs, const std::string& path) { SaveSetupConfig(fs, path, config); });
}

TEST(SetupConfigTest, LoadReadsWhatSaveWrote) {
  DoorConfig config;
  std::vector<std::string> lines = FullLines();
  for (int n = 1; n <= kConfigLineCount; ++n) ConfigLine(config, n) = lines[n - 1];
  config.LogMode = "Y";
  DoorConfig loaded = SetupConfigFromText(SetupConfigText(config));
  EXPECT_EQ(loaded.BbsName, "Harbor Light, Nell's Place");
  for (int n = 2; n <= kConfigLineCount; ++n) EXPECT_EQ(ConfigLine(loaded, n), ConfigLine(config, n)) << n;
}

// The setup program saves no file that it would load otherwise: a line
// whose saved value reads back as something else is named.
TEST(SetupConfigTest, LineReadBackOtherwise) {
  struct Case {
    const char* why;
    int line;
    std::string value;
    int named;
  } cases[] = {
      {"every value as typed", 0, "", 0},
      {"LOG as the plain-text bulletin", 7, "LOG", 7},
      {"NOLOG as the plain-text bulletin", 7, "NOLOG", 7},
      {"nolog with blanks", 7, " nolog ", 7},
      {"a bulletin path named LOGS", 7, "LOGS", 0},
      {"LOG in the ANSI bulletin", 8, "LOG", 0},
      {"a log setting other than Y or N (read as N, saved as NOLOG)", 4, "X", 0},
      {"an empty log setting", 4, "", 0},
      {"blanks around a value", 1, "  Harbor  ", 0},
      {"a line end inside a value", 1, "Harbor\rLight", 1},
      {"a value longer than its field", 3, "YES", 3},
  };
  for (const Case& c : cases) {
    DoorConfig config;
    std::vector<std::string> lines = FullLines();
    for (int n = 1; n <= kConfigLineCount; ++n) ConfigLine(config, n) = lines[n - 1];
    config.LogMode = "Y";
    config.MultiNode = "N";
    if (c.line > 0) ConfigLine(config, c.line) = c.value;
    EXPECT_EQ(LineReadBackOtherwise(config), c.named) << c.why;
  }
}

// What each line takes: values x lines 1 to 14 ('+' taken, '-' refused),
// the values as the setup program edits them.
TEST(ConfigRulesTest, WhatEachLineTakes) {
  struct {
    const char* value;
    const char* taken;  // lines 1 to 14
  } cases[] = {
      {"", "+-+++-++++++++"},
      {"   ", "+-+++-++++++++"},
      {"Y", "+++++-+++++---"},
      {"y", "+++++-+++++---"},
      {"N", "+++++-+++++---"},
      {"X", "++--+-+++++---"},
      {"YES", "++--+-+++++---"},
      {"LOG", "++--+--++++---"},
      {" nolog ", "++--+--++++---"},
      {"DOOR.SYS", "++--+++++++---"},
      {"door.sys", "++--+++++++---"},
      {"DOOR32.SYS", "++--+++++++---"},
      {"CALLINFO.BBS", "++--+++++++---"},
      {"SFDOORS.DAT", "++--+++++++---"},
      {"CHAIN.TXT", "++--+++++++---"},
      {"DORINFO1.DEF", "++--+++++++---"},
      {"DORINFO9.DEF", "++--+++++++---"},
      {"dorinfo1.def", "++--+-+++++---"},
      {"EXITINFO.BBS", "++--+-+++++---"},
      {"0", "++--+-+++++-+-"},
      {"1", "++--+-++++++++"},
      {"5", "++--+-++++++++"},
      {"6", "++--+-+++++-++"},
      {"9", "++--+-+++++-++"},
      {"31", "++--+-+++++-++"},
      {"32", "++--+-+++++-+-"},
      {"99", "++--+-+++++-+-"},
      {"100", "++--+-+++++---"},
      {"-1", "++--+-+++++---"},
      {"+3", "++--+-+++++---"},
      {"2.5", "++--+-+++++---"},
      {"1E1", "++--+-+++++---"},
      {"1,5", "++--+-+++++---"},
      {" 3 ", "++--+-++++++++"},
      {"03", "++--+-++++++++"},
  };
  for (const auto& c : cases) {
    for (int line = 1; line <= kConfigLineCount; ++line) {
      const bool taken = c.taken[line - 1] == '+';
      const std::string fault = ConfigLineFault(line, c.value);
      EXPECT_EQ(fault.empty(), taken) << "\"" << c.value << "\" on line " << line << ": " << fault;
    }
  }
}

// The first line a save must not write as it stands, and why.
TEST(ConfigRulesTest, FirstConfigFaultNamesTheLine) {
  struct Case {
    std::vector<std::pair<int, std::string>> set;
    int line;
    std::string reason;
  } cases[] = {
      {{}, 0, ""},
      {{{2, ""}}, 2, "The Sysop's Name Cannot Be Empty"},
      {{{6, ""}}, 6, "No Drop File Named"},
      {{{6, "EXITINFO.BBS"}}, 6, "Not A Drop File The Door Reads"},
      {{{12, "9"}, {6, ""}}, 6, "No Drop File Named"},
      {{{12, "9"}}, 12, "Hands Per Day Takes 1 To 5"},
      {{{13, "-1"}}, 13, "Extra Days Take 0 To 99"},
      {{{14, "0"}}, 14, "The Play-Ahead Day Takes 1 To 31"},
      {{{3, "X"}}, 3, "Multi-Node Takes Y Or N"},
      {{{4, "X"}}, 4, "The Log Takes Y Or N"},
      {{{7, "LOG"}}, 7, "LOG Or NOLOG Cannot Be The Bulletin Path"},
      {{{1, "Harbor\rLight"}}, 1, "Would Not Read Back As Saved"},
      {{{1, ""}, {5, ""}, {9, ""}, {10, ""}, {11, ""}, {12, ""}, {13, ""}, {14, ""}}, 0, ""},
  };
  for (const Case& c : cases) {
    DoorConfig config;
    std::vector<std::string> lines = FullLines();
    for (int n = 1; n <= kConfigLineCount; ++n) ConfigLine(config, n) = lines[n - 1];
    config.LogMode = "Y";
    config.MultiNode = "N";
    for (const auto& [line, value] : c.set) ConfigLine(config, line) = value;
    ConfigFault fault = FirstConfigFault(config);
    EXPECT_EQ(fault.line, c.line) << c.reason;
    EXPECT_EQ(fault.reason, c.reason);
  }
}

TEST(SetupConfigTest, LoadLineRules) {
  struct Case {
    const char* why;
    std::string data;
    std::vector<std::string> expected;  // lines 1.. (missing ones empty)
  } cases[] = {
      {"CR LF", "A\r\nB\r\nC\r\n", {"A", "B", "C"}},
      {"bare CR", "A\rB\rC", {"A", "B", "C"}},
      {"bare LF", "A\nB\n", {"A", "B"}},
      {"last line without CR", "A\r\nB", {"A", "B"}},
      {"Ctrl-Z at the end", "A\r\nB\x1a", {"A", "B"}},
      {"Ctrl-Z after the last line end", "A\r\nB\r\n\x1a", {"A", "B"}},
      {"empty file", "", {}},
      {"more than 14 lines", CfgText({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14",
                                      "15"}),
       {"1", "2", "3", "N", "5", "6", "7", "8", "9", "10", "11", "1", "13", "14"}},
  };
  for (const Case& c : cases) {
    DoorConfig config = SetupConfigFromText(c.data);
    for (int n = 1; n <= kConfigLineCount; ++n) {
      std::string want = n <= static_cast<int>(c.expected.size()) ? c.expected[n - 1] : "";
      if (n == 4 && c.expected.size() < 4) want = "N";
      EXPECT_EQ(ConfigLine(config, n), want) << c.why << ", line " << n;
    }
  }
}

TEST(SetupConfigTest, LoadCutsLongValuesToTheirFieldWidths) {
  std::vector<std::string> lines(kConfigLineCount, std::string(200, 'w'));
  lines[3] = "log";
  DoorConfig config = SetupConfigFromText(CfgText(lines));
  const int widths[kConfigLineCount] = {40, 40, 1, 1, 20, 12, 40, 40, 50, 20, 40, 1, 2, 2};
  for (int n = 1; n <= kConfigLineCount; ++n) {
    std::string want = n == 4 ? "Y" : std::string(static_cast<size_t>(widths[n - 1]), 'w');
    EXPECT_EQ(ConfigLine(config, n), want) << "line " << n;
  }
  // Only the first 80 characters of a line are read; the rest of that line
  // does not turn into the next line.
  lines[0] = std::string(80, 'a') + "LOG";
  lines[6] = "BULLETIN.ASC";
  config = SetupConfigFromText(CfgText(lines));
  EXPECT_EQ(config.BbsName, std::string(40, 'a'));
  EXPECT_EQ(config.SysopName, std::string(40, 'w'));
  EXPECT_EQ(config.AsciiBulletinPath, "BULLETIN.ASC");
}

TEST(SetupConfigTest, LineFourBecomesYesOrNo) {
  struct Case {
    const char* line4;
    const char* shown;
  } cases[] = {{"LOG", "Y"}, {"log", "Y"}, {" Log ", "Y"}, {"NOLOG", "N"}, {"", "N"}, {"Y", "N"}, {"LOGX", "N"}};
  for (const Case& c : cases) {
    std::vector<std::string> lines = FullLines();
    lines[3] = c.line4;
    EXPECT_EQ(SetupConfigFromText(CfgText(lines)).LogMode, c.shown) << c.line4;
  }
}

TEST(SetupConfigTest, OlderLayoutIsRearranged) {
  // Old lines: 1 dropped, 2 multi-node, 3 BBS name, 4 sysop, 5 drop file,
  // 6 dropped, 7 log, 8 and 9 bulletins, 10 BBS type, 11 comment.
  std::vector<std::string> old = {"old1", "Y",     "Old Harbor BBS", "Old Sysop", "CHAIN.TXT", "old6",   "nolog",
                                  "A.ASC", "A.ANS", "WWIV",          "A comment", "4",         "1",      "25"};
  DoorConfig config = SetupConfigFromText(CfgText(old));
  std::vector<std::string> expected = {"Old Harbor BBS", "Old Sysop", "Y", "N", "WWIV", "CHAIN.TXT", "A.ASC",
                                       "A.ANS",          "A comment", "",  "",  "4",    "1",         "25"};
  for (int n = 1; n <= kConfigLineCount; ++n) EXPECT_EQ(ConfigLine(config, n), expected[n - 1]) << "line " << n;

  old[6] = "LOG";
  EXPECT_EQ(SetupConfigFromText(CfgText(old)).LogMode, "Y");
  // A current-layout file whose line 7 is a bulletin path is left alone.
  EXPECT_EQ(SetupConfigFromText(CfgText(FullLines())).BbsName, "Harbor Light, Nell's Place");
}

TEST(SetupConfigTest, LoadOfAMissingFileGivesNothing) {
  platform::MemFileSystem files;
  EXPECT_FALSE(LoadSetupConfig(files, "QUINTARA.CFG").has_value());
  files.Put("QUINTARA.CFG", CfgText(FullLines()));
  std::optional<DoorConfig> loaded = LoadSetupConfig(files, "QUINTARA.CFG");
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->SysopName, "Ada Q. Sysop");
  EXPECT_EQ(loaded->LogMode, "Y");
}

TEST(SetupConfigTest, NodeTableDirectoryOfLineEleven) {
  struct Case {
    const char* entered;
    const char* stored;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"c:\\bbs\\doorinfo.dat", "c:\\bbs\\"},
      {" c:\\bbs\\DoorInfo.Dat  ", "c:\\bbs\\"},
      {"doorinfo.dat", ""},
      {"c:\\bbs", "c:\\bbs/"},
      {"c:\\bbs\\", "c:\\bbs\\"},
      {"/srv/bbs/", "/srv/bbs/"},
      {"/tmp/sbbs/node1/DOORINFO.DAT", "/tmp/sbbs/node1/"},
      {"/srv/Doors/Quintara", "/srv/Doors/Quintara/"},
      {"nodes", "nodes/"},
      {"NODES", "NODES/"},
  };
  for (const Case& c : cases) EXPECT_EQ(SetupNodeTableDir(c.entered), c.stored) << c.entered;
}

TEST(SetupConfigTest, DemoSiteIsALocalSingleNodeSiteWithItsLog) {
  std::ifstream in(std::string(QUINTARA_SOURCE_DIR) + "/demo/QUINTARA.CFG", std::ios::binary);
  ASSERT_TRUE(in) << "demo/QUINTARA.CFG is missing";
  std::ostringstream read;
  read << in.rdbuf();
  std::string bytes = read.str();
  // Exactly what the setup program writes for it.
  EXPECT_EQ(SetupConfigText(SetupConfigFromText(bytes)), bytes);
  DoorConfig door = DoorConfigFromText(bytes);
  EXPECT_NE(door.MultiNode, "Y");
  EXPECT_EQ(door.LogMode, "LOG");
  EXPECT_EQ(door.AsciiBulletinPath, "BULLETIN.ASC");
  EXPECT_EQ(door.AnsiBulletinPath, "BULLETIN.ANS");
  EXPECT_EQ(door.NodeTableDir, "");
  PlaySettings settings = PlaySettingsFromText(bytes);
  EXPECT_EQ(settings.HandsPerDay, 3);
  EXPECT_EQ(settings.ExtraDaysPerDay, 2);
  EXPECT_EQ(settings.PlayAheadDay, 20);
}

}  // namespace
