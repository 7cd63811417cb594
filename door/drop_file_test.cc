#include "door/drop_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "formats/config_file.h"
#include "formats/test_drop_file.h"
#include "platform/files.h"
#include "platform/mem_file_system.h"
#include "platform/run_time_error.h"

namespace {

using Lines = std::vector<std::string>;

// `count` lines, empty but for the ones given (numbered from 1).
Lines Make(size_t count, const std::map<size_t, std::string>& set) {
  Lines lines(count);
  for (const auto& [n, text] : set) {
    if (n > lines.size()) lines.resize(n);
    lines[n - 1] = text;
  }
  return lines;
}

Lines With(Lines lines, const std::map<size_t, std::string>& set) {
  for (const auto& [n, text] : set) {
    if (n > lines.size()) lines.resize(n);
    lines[n - 1] = text;
  }
  return lines;
}

// A DOOR.SYS of a caller with an alias.
Lines DoorSys() { return DoorSysLines({.alias = "Wanderer"}); }
Lines CallInfo() {
  return Make(32, {{1, "Wanda Tester"}, {2, "3"}, {5, "30"}, {6, "COLOR"}, {28, "REMOTE"}});
}
Lines SfDoors() { return Make(20, {{2, "Wanda Tester"}, {5, "19200"}, {7, "25"}, {10, "TRUE"}}); }
Lines ChainTxt() {
  return Make(21, {{2, "Wanderer"}, {3, "Wanda Tester"}, {14, "1"}, {16, "3600"}, {20, "14400"}});
}
Lines DorInfo() {
  return Make(13, {{4, "COM1"}, {5, "38400 BAUD,N,8,1"}, {7, "john"}, {8, "smith"}, {10, "1"}, {12, "40"}});
}
Lines Door32() {
  return Make(11, {{1, "2"}, {2, "5"}, {3, "115200"}, {4, "Lantern BBS"}, {5, "17"}, {6, "Wanda Tester"},
                   {7, "Wanderer"}, {8, "30"}, {9, "50"}, {10, "1"}, {11, "3"}});
}

struct Expect {
  std::string name;
  int minutes;
  int colour;
  bool local;
  std::string speed;
};

struct Case {
  const char* why;
  Lines lines;
  bool alias;
  std::optional<Expect> expect;  // nothing: the file is unusable
};

void Check(DropFileKind kind, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::optional<DropFileInfo> info = InterpretDropFile(kind, c.lines, c.alias);
    ASSERT_EQ(info.has_value(), c.expect.has_value()) << c.why;
    if (!info) continue;
    EXPECT_EQ(info->UserName, c.expect->name) << c.why;
    EXPECT_EQ(info->Minutes, c.expect->minutes) << c.why;
    EXPECT_EQ(info->ColorMode, c.expect->colour) << c.why;
    EXPECT_EQ(info->Local, c.expect->local) << c.why;
    EXPECT_EQ(info->ConnectSpeed, c.expect->speed) << c.why;
    if (kind != DropFileKind::kDoor32) {
      EXPECT_EQ(info->Door32CommType, -1) << c.why;
    }
  }
}

TEST(DropFileKindTest, KindByConfiguredName) {
  struct KindCase {
    const char* name;
    DropFileKind kind;
  } cases[] = {
      {"CALLINFO.BBS", DropFileKind::kCallInfo}, {"callinfo.bbs", DropFileKind::kCallInfo},
      {"SFDOORS.DAT", DropFileKind::kSfDoors},   {"DOOR.SYS", DropFileKind::kDoorSys},
      {"door.sys", DropFileKind::kDoorSys},      {"CHAIN.TXT", DropFileKind::kChainTxt},
      {"Chain.Txt", DropFileKind::kChainTxt},    {"DORINFO1.DEF", DropFileKind::kDorInfo},
      {"DORINFO9.DEF", DropFileKind::kDorInfo},  {"DORINFO", DropFileKind::kDorInfo},
      {"dorinfo1.def", DropFileKind::kUnknown},  {"Dorinfo1.def", DropFileKind::kUnknown},
      {"DOOR32.SYS", DropFileKind::kDoor32},     {"door32.sys", DropFileKind::kDoor32},
      {"DORINF", DropFileKind::kUnknown},        {"", DropFileKind::kUnknown},
      {"DOOR.SYS.BAK", DropFileKind::kUnknown},  {"EXITINFO.BBS", DropFileKind::kUnknown},
  };
  for (const KindCase& c : cases) EXPECT_EQ(DropFileKindOf(c.name), c.kind) << c.name;
}

TEST(DropFileTest, DoorSys) {
  std::string longName(5000, 'q');
  Check(DropFileKind::kDoorSys,
        {
            {"a remote caller", DoorSys(), false, Expect{"WANDA TESTER", 45, 1, false, "38400"}},
            {"the alias", DoorSys(), true, Expect{"WANDERER", 45, 1, false, "38400"}},
            {"a blank alias", With(DoorSys(), {{36, "   "}}), true, Expect{"WANDA TESTER", 45, 1, false, "38400"}},
            {"a short file has no alias line", Make(20, {{10, "Wanda"}, {19, "9"}}), true,
             Expect{"WANDA", 9, 0, false, ""}},
            {"no graphics", With(DoorSys(), {{20, "NG"}}), false, Expect{"WANDA TESTER", 45, 0, false, "38400"}},
            {"graphics in small letters", With(DoorSys(), {{20, "gr"}}), false,
             Expect{"WANDA TESTER", 45, 0, false, "38400"}},
            {"local COM0:", With(DoorSys(), {{1, "COM0:"}}), false, Expect{"WANDA TESTER", 45, 1, true, "Local"}},
            {"local COM0", With(DoorSys(), {{1, "COM0"}}), false, Expect{"WANDA TESTER", 45, 1, true, "Local"}},
            {"local with blanks", With(DoorSys(), {{1, " COM0: "}}), false,
             Expect{"WANDA TESTER", 45, 1, true, "Local"}},
            {"COM10 is a port", With(DoorSys(), {{1, "COM10:"}}), false,
             Expect{"WANDA TESTER", 45, 1, false, "38400"}},
            {"speed trimmed", With(DoorSys(), {{2, "  2400  "}}), false,
             Expect{"WANDA TESTER", 45, 1, false, "2400"}},
            {"minutes rounded to even", With(DoorSys(), {{19, "44.5"}}), false,
             Expect{"WANDA TESTER", 44, 1, false, "38400"}},
            {"minutes rounded up", With(DoorSys(), {{19, "45.5"}}), false,
             Expect{"WANDA TESTER", 46, 1, false, "38400"}},
            {"minutes not a number", With(DoorSys(), {{19, "lots"}}), false,
             Expect{"WANDA TESTER", 0, 1, false, "38400"}},
            {"negative minutes", With(DoorSys(), {{19, "-30"}}), false,
             Expect{"WANDA TESTER", 0, 1, false, "38400"}},
            {"huge minutes", With(DoorSys(), {{19, "99999999999999999999"}}), false,
             Expect{"WANDA TESTER", 32767, 1, false, "38400"}},
            {"control codes in the name", With(DoorSys(), {{10, "\x1b[2J\x1b[31mEvil\a\tName\x7f"}}), false,
             Expect{"[2J [31MEVIL  NAME", 45, 1, false, "38400"}},
            {"binary bytes", With(DoorSys(), {{10, std::string("A\0B\xff\x80", 5)}, {2, std::string("\x01\x02", 2)}}),
             false, Expect{std::string("A B\xff\x80", 5), 45, 1, false, ""}},
            {"a very long name", With(DoorSys(), {{10, longName}}), false,
             Expect{std::string(5000, 'Q'), 45, 1, false, "38400"}},
            {"60 lines", With(DoorSys(), {{60, "x"}}), false, Expect{"WANDA TESTER", 45, 1, false, "38400"}},
            {"61 lines", With(DoorSys(), {{61, "x"}}), false, std::nullopt},
            {"19 lines", Make(19, {{10, "Wanda"}, {19, "45"}}), false, std::nullopt},
            {"empty file", Lines{}, false, std::nullopt},
            {"no name", With(DoorSys(), {{10, " \x01 "}}), false, std::nullopt},
        });
}

TEST(DropFileTest, CallInfo) {
  std::vector<Case> cases = {
      {"a remote caller", CallInfo(), false, Expect{"WANDA TESTER", 30, 1, false, "9600"}},
      {"local", With(CallInfo(), {{28, "LOCAL"}}), false, Expect{"WANDA TESTER", 30, 1, true, "Local"}},
      {"local in small letters is remote", With(CallInfo(), {{28, "local"}}), false,
       Expect{"WANDA TESTER", 30, 1, false, "9600"}},
      {"colour spelt otherwise", With(CallInfo(), {{6, "Color"}}), false,
       Expect{"WANDA TESTER", 30, 0, false, "9600"}},
      {"empty code reads as 0", With(CallInfo(), {{2, ""}}), false, Expect{"WANDA TESTER", 30, 1, false, "2400"}},
      {"unknown code", With(CallInfo(), {{2, "8"}}), false, Expect{"WANDA TESTER", 30, 1, false, ""}},
      {"code with a fraction", With(CallInfo(), {{2, "6.5"}}), false, Expect{"WANDA TESTER", 30, 1, false, ""}},
      {"27 lines", Make(27, {{1, "Wanda"}, {5, "30"}}), false, std::nullopt},
  };
  const char* speeds[8] = {"2400", "300", "1200", "9600", "19200", "LOCAL", "38400", "57400"};
  for (int code = 0; code < 8; ++code) {
    cases.push_back({speeds[code], With(CallInfo(), {{2, std::to_string(code)}}), false,
                     Expect{"WANDA TESTER", 30, 1, false, speeds[code]}});
  }
  Check(DropFileKind::kCallInfo, cases);
}

TEST(DropFileTest, SfDoors) {
  Check(DropFileKind::kSfDoors,
        {
            {"a remote caller", SfDoors(), false, Expect{"WANDA TESTER", 25, 1, false, "19200"}},
            {"ANSI word trimmed, any case", With(SfDoors(), {{10, "  true "}}), false,
             Expect{"WANDA TESTER", 25, 1, false, "19200"}},
            {"no ANSI", With(SfDoors(), {{10, "FALSE"}}), false, Expect{"WANDA TESTER", 25, 0, false, "19200"}},
            {"speed 0 is local", With(SfDoors(), {{5, "0"}}), false, Expect{"WANDA TESTER", 25, 1, true, "Local"}},
            {"no speed is local", With(SfDoors(), {{5, ""}}), false, Expect{"WANDA TESTER", 25, 1, true, "Local"}},
            {"speed trimmed", With(SfDoors(), {{5, " 2400 "}}), false, Expect{"WANDA TESTER", 25, 1, false, "2400"}},
            {"alias has no meaning here", SfDoors(), true, Expect{"WANDA TESTER", 25, 1, false, "19200"}},
            {"9 lines", Make(9, {{2, "Wanda"}, {7, "5"}}), false, std::nullopt},
        });
}

TEST(DropFileTest, ChainTxt) {
  Check(DropFileKind::kChainTxt,
        {
            {"a remote caller", ChainTxt(), false, Expect{"WANDA TESTER", 60, 1, false, "14400"}},
            {"the alias", ChainTxt(), true, Expect{"WANDERER", 60, 1, false, "14400"}},
            {"a blank alias", With(ChainTxt(), {{2, ""}}), true, Expect{"WANDA TESTER", 60, 1, false, "14400"}},
            {"one second short of an hour", With(ChainTxt(), {{16, "3599"}}), false,
             Expect{"WANDA TESTER", 59, 1, false, "14400"}},
            {"under a minute", With(ChainTxt(), {{16, "59"}}), false, Expect{"WANDA TESTER", 0, 1, false, "14400"}},
            {"negative seconds", With(ChainTxt(), {{16, "-61"}}), false,
             Expect{"WANDA TESTER", 0, 1, false, "14400"}},
            {"no ANSI", With(ChainTxt(), {{14, "0"}}), false, Expect{"WANDA TESTER", 60, 0, false, "14400"}},
            {"ANSI flag 1 with blanks", With(ChainTxt(), {{14, " 1 "}}), false,
             Expect{"WANDA TESTER", 60, 1, false, "14400"}},
            {"keyboard is local", With(ChainTxt(), {{20, "KB"}}), false, Expect{"WANDA TESTER", 60, 1, true, "Local"}},
            {"19 lines", Make(19, {{3, "Wanda"}, {16, "600"}}), false, std::nullopt},
        });
}

TEST(DropFileTest, DorInfo) {
  Check(DropFileKind::kDorInfo,
        {
            {"first and last name", DorInfo(), false, Expect{"JOHN SMITH", 40, 1, false, "38400"}},
            {"names with blanks", With(DorInfo(), {{7, "  john "}, {8, " smith  "}}), false,
             Expect{"JOHN SMITH", 40, 1, false, "38400"}},
            {"no last name", With(DorInfo(), {{8, ""}}), false, Expect{"JOHN", 40, 1, false, "38400"}},
            {"speed without a blank", With(DorInfo(), {{5, "19200"}}), false, Expect{"JOHN SMITH", 40, 1, false, "19200"}},
            {"speed after blanks", With(DorInfo(), {{5, "  2400 BAUD"}}), false,
             Expect{"JOHN SMITH", 40, 1, false, "2400"}},
            {"graphics 0", With(DorInfo(), {{10, "0"}}), false, Expect{"JOHN SMITH", 40, 0, false, "38400"}},
            {"graphics 2", With(DorInfo(), {{10, "2"}}), false, Expect{"JOHN SMITH", 40, 1, false, "38400"}},
            {"graphics line empty", With(DorInfo(), {{10, ""}}), false, Expect{"JOHN SMITH", 40, 1, false, "38400"}},
            {"local", With(DorInfo(), {{4, "COM0"}}), false, Expect{"JOHN SMITH", 40, 1, true, "Local"}},
            {"11 lines", Make(11, {{7, "john"}}), false, std::nullopt},
            {"no name at all", With(DorInfo(), {{7, ""}, {8, ""}}), false, std::nullopt},
        });
}

TEST(DropFileTest, Door32) {
  Check(DropFileKind::kDoor32,
        {
            {"a telnet caller", Door32(), false, Expect{"WANDA TESTER", 50, 1, false, "115200"}},
            {"the alias", Door32(), true, Expect{"WANDERER", 50, 1, false, "115200"}},
            {"a blank alias", With(Door32(), {{7, " "}}), true, Expect{"WANDA TESTER", 50, 1, false, "115200"}},
            {"ASCII emulation", With(Door32(), {{10, "0"}}), false, Expect{"WANDA TESTER", 50, 0, false, "115200"}},
            {"AVATAR emulation", With(Door32(), {{10, "2"}}), false, Expect{"WANDA TESTER", 50, 1, false, "115200"}},
            {"local", With(Door32(), {{1, "0"}, {2, "0"}}), false, Expect{"WANDA TESTER", 50, 1, true, "Local"}},
            {"serial", With(Door32(), {{1, "1"}}), false, Expect{"WANDA TESTER", 50, 1, false, "115200"}},
            {"numbers with blanks", With(Door32(), {{1, " 2 "}, {9, " 50"}}), false,
             Expect{"WANDA TESTER", 50, 1, false, "115200"}},
            {"comm type 3", With(Door32(), {{1, "3"}}), false, std::nullopt},
            {"comm type -1", With(Door32(), {{1, "-1"}}), false, std::nullopt},
            {"comm type not a number", With(Door32(), {{1, "telnet"}}), false, std::nullopt},
            {"handle not a number", With(Door32(), {{2, "5x"}}), false, std::nullopt},
            {"no socket: handle -1 (a stdio door's)", With(Door32(), {{2, "-1"}}), false,
             Expect{"WANDA TESTER", 50, 1, false, "115200"}},
            {"serial, handle -1", With(Door32(), {{1, "1"}, {2, "-1"}}), false,
             Expect{"WANDA TESTER", 50, 1, false, "115200"}},
            {"negative handle", With(Door32(), {{2, "-5"}}), false, std::nullopt},
            {"handle too large", With(Door32(), {{2, "99999999999"}}), false, std::nullopt},
            {"minutes missing", With(Door32(), {{9, ""}}), false, std::nullopt},
            {"negative emulation", With(Door32(), {{10, "-1"}}), false, std::nullopt},
            {"node not a number", With(Door32(), {{11, "three"}}), false, std::nullopt},
            {"10 lines", [] { Lines l = Door32(); l.pop_back(); return l; }(), false, std::nullopt},
            {"61 lines", With(Door32(), {{61, ""}}), false, std::nullopt},
        });
  DropFileInfo info = *InterpretDropFile(DropFileKind::kDoor32, Door32(), false);
  EXPECT_EQ(info.Door32CommType, 2);
  EXPECT_EQ(info.Door32Handle, 5);
  EXPECT_EQ(info.Door32Node, "3");
  EXPECT_EQ(InterpretDropFile(DropFileKind::kDoor32, With(Door32(), {{2, "-1"}}), false)->Door32Handle, -1);
}

TEST(DropFileTest, UnknownKindIsNeverUsable) {
  EXPECT_FALSE(InterpretDropFile(DropFileKind::kUnknown, DoorSys(), false).has_value());
}

TEST(DropFileTest, ReadsTheFileAsPackagesWriteIt) {
  // The same DOOR.SYS with CR LF, with bare LF, without the last line end,
  // and with a Ctrl-Z after it.
  Lines lines = DoorSys();
  std::string crlf, lf;
  for (const std::string& line : lines) {
    crlf += line + "\r\n";
    lf += line + "\n";
  }
  std::string variants[] = {crlf, lf, crlf.substr(0, crlf.size() - 2), crlf + "\x1a", lf + "\x1a"};
  platform::MemFileSystem files;
  for (const std::string& bytes : variants) {
    files.Put("DOOR.SYS", bytes);
    EXPECT_EQ(ReadDropFileLines(files, "DOOR.SYS", platform::Share::kShared), lines);
  }
  // A Ctrl-Z right after the last line's text is not part of it.
  files.Put("DOOR.SYS", crlf.substr(0, crlf.size() - 2) + "\x1a");
  EXPECT_EQ(ReadDropFileLines(files, "DOOR.SYS", platform::Share::kNone), lines);
  files.Put("EMPTY", "");
  EXPECT_TRUE(ReadDropFileLines(files, "EMPTY", platform::Share::kNone).empty());
}

TEST(DropFileTest, ReadFailures) {
  platform::MemFileSystem files;
  files.Put("HUGE.SYS", std::string(kMaxDropFileBytes + 1, 'x'));
  struct FailCase {
    const char* path;
    int error;
  } cases[] = {{"MISSING.SYS", platform::kFileNotFound},
               {"NODIR/DOOR.SYS", platform::kPathNotFound},
               {"HUGE.SYS", platform::kRaisedByDoor}};
  for (const FailCase& c : cases) {
    try {
      ReadDropFileLines(files, c.path, platform::Share::kNone);
      ADD_FAILURE() << c.path << " was read";
    } catch (const platform::RunTimeError& e) {
      EXPECT_EQ(e.number(), c.error) << c.path;
    }
  }
}

TEST(CleanCallerNameTest, ControlCharactersNeverSurvive) {
  struct NameCase {
    std::string raw;
    std::string clean;
  } cases[] = {
      {"  wanda tester  ", "WANDA TESTER"},
      {"\x1b[5mwanda", "[5MWANDA"},
      {"a\rb\nc\x1a", "A B C"},
      {std::string("\0\x1f\x7f", 3), ""},
      {"caf\x82 ol\xe9", "CAF\x82 OL\xe9"},  // CP437 letters stay as they are
  };
  for (const NameCase& c : cases) {
    std::string clean = CleanCallerName(c.raw);
    EXPECT_EQ(clean, c.clean) << testing::PrintToString(c.raw);
    for (unsigned char ch : clean) EXPECT_TRUE(ch >= 32 && ch != 127);
  }
}

TEST(DropFileTest, DemoDoorSysIsARemoteColourCaller) {
  std::ifstream in(std::string(QUINTARA_SOURCE_DIR) + "/demo/DOOR.SYS", std::ios::binary);
  ASSERT_TRUE(in) << "demo/DOOR.SYS is missing";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  Lines lines = TextFileLines(bytes.str());
  EXPECT_EQ(lines.size(), 52u);
  std::optional<DropFileInfo> info = InterpretDropFile(DropFileKind::kDoorSys, lines, false);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->UserName, "WANDA TESTER");
  EXPECT_EQ(info->Minutes, 60);
  EXPECT_EQ(info->ColorMode, 1);
  EXPECT_FALSE(info->Local);
  EXPECT_EQ(info->ConnectSpeed, "38400");
  EXPECT_EQ(InterpretDropFile(DropFileKind::kDoorSys, lines, true)->UserName, "WANDERER");
}

}  // namespace
