#include "tools/screen_compiler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/coding.h"

namespace slbc {
namespace {

const std::string kEsc = "\x1B";

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

struct ScreenCase {
  const char* label;
  std::string body;
  std::string expected;
};

TEST(CompileScreen, MarkupAndTextBecomeLibraryBytes) {
  const ScreenCase cases[] = {
      {"position, text, colour 0 as the digit, blanks", "{P 5 10}Hello{F 0}{J 3}",
       kEsc + "P" + Bytes({5, 10}) + "Hello" + kEsc + "F0" + kEsc + "J" + Bytes({3})},
      {"colours are byte values, background 0 is the digit", "{P 1 1}{F 14}{B 0}{F 17}{B 7}A",
       kEsc + "P" + Bytes({1, 1}) + kEsc + "F" + Bytes({14}) + kEsc + "B0" + kEsc + "F" + Bytes({17}) +
           kEsc + "B" + Bytes({7}) + "A"},
      {"source newlines are not data", "{P 1 1}ab\n{P 2 1}cd\n",
       kEsc + "P" + Bytes({1, 1}) + "ab" + kEsc + "P" + Bytes({2, 1}) + "cd"},
      {"CR LF sources too", "{P 1 1}ab\r\n{P 2 1}cd\r\n",
       kEsc + "P" + Bytes({1, 1}) + "ab" + kEsc + "P" + Bytes({2, 1}) + "cd"},
      {"double brace is a literal brace; a lone closing brace is text", "{P 2 3}{{x}",
       kEsc + "P" + Bytes({2, 3}) + "{x}"},
      {"box, suit and accented glyphs map to CP437", "{P 1 1}╔═╗║♠♥♦♣é░▒▓█",
       kEsc + "P" + Bytes({1, 1, 0xC9, 0xCD, 0xBB, 0xBA, 0x06, 0x03, 0x04, 0x05, 0x82, 0xB0, 0xB1, 0xB2, 0xDB})},
      {"repeat a glyph", "{P 1 1}{R 3 ─}{R 2 x}", kEsc + "P" + Bytes({1, 1, 0xC4, 0xC4, 0xC4}) + "xx"},
      {"raw byte and comment", "{# a note}{P 1 1}{X 1B}Q{X fe}", kEsc + "P" + Bytes({1, 1}) + kEsc + "Q" + Bytes({0xFE})},
      {"macros are plain text", "{P 3 1}@~SYSOP~~@ @ADJ@", kEsc + "P" + Bytes({3, 1}) + "@~SYSOP~~@ @ADJ@"},
      {"extra blanks inside markup", "{P  12   40 }x", kEsc + "P" + Bytes({12, 40}) + "x"},
      {"text reaching column 80 exactly", "{P 1 78}abc", kEsc + "P" + Bytes({1, 78}) + "abc"},
      {"colour commands may come before the position", "{F 7}{B 0}{P 1 1}a",
       kEsc + "F" + Bytes({7}) + kEsc + "B0" + kEsc + "P" + Bytes({1, 1}) + "a"},
  };
  for (const auto& c : cases) {
    CompiledScreen s = CompileScreen("t.scr", "name: Test\n" + c.body);
    EXPECT_EQ(s.data, c.expected) << c.label;
    EXPECT_EQ(s.name, "Test") << c.label;
  }
}

TEST(CompileScreen, NameLineIsTrimmedAndConverted) {
  EXPECT_EQ(CompileScreen("t.scr", "name:   Chat window  \n{P 1 1}x").name, "Chat window");
  EXPECT_EQ(CompileScreen("t.scr", "name: Café\n{P 1 1}x").name, "Caf\x82");
  EXPECT_EQ(CompileScreen("t.scr", "\xEF\xBB\xBFname: 20 characters long\n{P 1 1}x").name, "20 characters long");
}

struct ErrorCase {
  const char* label;
  std::string source;
  std::string message;  // expected to appear in the error text
};

TEST(CompileScreen, MalformedSourcesNameFileLineAndProblem) {
  const ErrorCase cases[] = {
      {"no name line", "{P 1 1}x", "t.scr:1: the first line must be \"name: <index name>\""},
      {"empty name", "name:  \n{P 1 1}x", "t.scr:1: the index name is empty"},
      {"name too long", "name: 123456789012345678901\n{P 1 1}x", "t.scr:1: the index name is longer than 20"},
      {"no body", "name: x\n", "t.scr:1: the screen has no data"},
      {"comments only", "name: x\n{# nothing}\n", "the screen has no data"},
      {"text before a position", "name: x\n{F 7}Hello", "t.scr:2: text before the first {P r c}"},
      {"blanks before a position", "name: x\n{J 4}", "t.scr:2: text before the first {P r c}"},
      {"row out of range", "name: x\n{P 26 1}", "t.scr:2: row 26 is out of range 1-25"},
      {"row zero", "name: x\n{P 0 1}", "row 0 is out of range"},
      {"column out of range", "name: x\n{P 1 81}", "column 81 is out of range 1-80"},
      {"foreground out of range", "name: x\n{P 1 1}\n{F 32}", "t.scr:3: foreground 32 is out of range 0-31"},
      {"background out of range", "name: x\n{B 8}", "background 8 is out of range 0-7"},
      {"zero blanks", "name: x\n{P 1 1}{J 0}", "blank count 0 is out of range 1-255"},
      {"not a number", "name: x\n{P a 1}", "row \"a\" is not a number"},
      {"missing argument", "name: x\n{P 1}", "expected {P row col}"},
      {"extra argument", "name: x\n{F 1 2}", "expected {F colour}"},
      {"unknown markup", "name: x\n{P 1 1}{Q 3}", "unknown markup {Q 3}"},
      {"empty markup", "name: x\n{P 1 1}{}", "empty markup {}"},
      {"unclosed markup", "name: x\n{P 1 1\n}", "t.scr:2: markup \"{P 1 1\" is not closed on its line"},
      {"bad hex", "name: x\n{P 1 1}{X 1G}", "{X hh} needs two hex digits"},
      {"repeat without a character", "name: x\n{P 1 1}{R 3}", "{R n c} needs a count and one character"},
      {"repeat of two characters", "name: x\n{P 1 1}{R 3 ab}", "{R n c} repeats exactly one character"},
      {"text past column 80", "name: x\n{P 1 79}abc", "t.scr:2: text runs past column 80"},
      {"blanks past column 80", "name: x\n{P 1 70}{J 12}", "text runs past column 80"},
      {"repeat past column 80", "name: x\n{P 1 1}{R 81 =}", "text runs past column 80"},
      {"no CP437 form", "name: x\n{P 1 1}ok ✓", "t.scr:2: character U+2713 has no code page 437 form"},
      {"the glyph of the ESC byte", "name: x\n{P 1 1}←", "is the ESC byte in code page 437"},
      {"tab", "name: x\n{P 1 1}a\tb", "a tab character"},
      {"control character", "name: x\n{P 1 1}a\x07", "control character U+0007"},
      {"invalid UTF-8", "name: x\n{P 1 1}\xC3(", "t.scr:2: invalid UTF-8"},
      {"UTF-8 cut off at the end", "name: x\n{P 1 1}\xE2\x95", "invalid UTF-8"},
      {"overlong UTF-8", "name: x\n{P 1 1}\xC0\xA0", "invalid UTF-8"},
  };
  for (const auto& c : cases) {
    try {
      CompileScreen("t.scr", c.source);
      ADD_FAILURE() << c.label << ": no error";
    } catch (const CompileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.label << ": " << e.what();
    }
  }
}

TEST(CompileScreen, RefusesScreensOf32768BytesOrMore) {
  std::string body;
  for (int row = 0; row < 450; ++row) body += "{P 1 1}{R 70 x}";  // 450 * 74 bytes
  EXPECT_THROW(CompileScreen("big.scr", "name: big\n" + body), CompileError);
  body.resize(body.size() / 2);
  EXPECT_NO_THROW(CompileScreen("half.scr", "name: half\n" + body));
}

TEST(ScreenNumberOf, ThreeDigitNamesOnly) {
  const std::pair<const char*, int> cases[] = {
      {"001.scr", 1}, {"022.scr", 22}, {"999.scr", 999}, {"000.scr", 0}, {"01.scr", 0},
      {"0001.scr", 0}, {"abc.scr", 0}, {"001.src", 0}, {"001.scr.bak", 0}, {"1a2.scr", 0},
  };
  for (const auto& [name, number] : cases) EXPECT_EQ(ScreenNumberOf(name), number) << name;
}

TEST(BuildLibrary, IndexCoversEveryNumberUpToTheHighest) {
  std::map<int, CompiledScreen> screens;
  screens[1] = {"One", "AAAA"};
  screens[3] = {"Three is a long name", "BBBBBB"};
  std::string lib = BuildLibrary(screens);
  ASSERT_EQ(lib.size(), 3 * 28 + 4 + 6);
  // Screen 1: data right after the index, position counted from 1.
  EXPECT_EQ(platform::GetUint32(lib, 0), 85u);
  EXPECT_EQ(platform::GetUint32(lib, 4), 4u);
  EXPECT_EQ(lib.substr(8, 20), "One                 ");
  // Screen 2 has no source: an empty entry that still points inside the file.
  EXPECT_EQ(platform::GetUint32(lib, 28), 89u);
  EXPECT_EQ(platform::GetUint32(lib, 32), 0u);
  EXPECT_EQ(lib.substr(36, 20), std::string(20, ' '));
  // Screen 3 is found through the 28 bytes at offset 56.
  uint32_t pos = platform::GetUint32(lib, 56);
  uint32_t len = platform::GetUint32(lib, 60);
  EXPECT_EQ(lib.substr(pos - 1, len), "BBBBBB");
  EXPECT_EQ(lib.substr(64, 20), "Three is a long name");
  EXPECT_EQ(BuildLibrary({}), "");
}

TEST(ScreenIdentifier, WordsOfTheIndexNameEachBegunWithACapital) {
  const struct {
    const char* indexName;
    const char* identifier;
  } cases[] = {
      {"Main menu", "kMainMenu"},
      {"Make-up day?", "kMakeUpDay"},
      {"Make up a day?", "kMakeUpADay"},
      {"13 discards", "k13Discards"},
      {"DORINFO note", "kDORINFONote"},
      {"Won, hands left", "kWonHandsLeft"},
      {"Help 7 hands, champs", "kHelp7HandsChamps"},
      {"\xCD\xCD x", "kX"},
      {"?!", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ScreenIdentifier(c.indexName), c.identifier) << c.indexName;
}

TEST(ScreenNamesHeader, NamesEveryScreenOnceInNumberOrder) {
  std::map<int, CompiledScreen> screens = {{25, {"Main menu", "x"}}, {3, {"Time adjustment", "x"}}};
  const std::string header = ScreenNamesHeader(screens);
  const size_t three = header.find("inline constexpr int kTimeAdjustment = 3;\n");
  const size_t menu = header.find("inline constexpr int kMainMenu = 25;\n");
  ASSERT_NE(three, std::string::npos) << header;
  ASSERT_NE(menu, std::string::npos) << header;
  EXPECT_LT(three, menu);
  EXPECT_NE(header.find("namespace screens {"), std::string::npos);

  const struct {
    std::map<int, CompiledScreen> screens;
    const char* message;
  } faults[] = {
      {{{29, {"Make-up day?", "x"}}, {129, {"Make up day", "x"}}},
       "129.scr:1: the index name gives the name kMakeUpDay of 029.scr too"},
      {{{7, {"--", "x"}}}, "007.scr:1: the index name has no letter or digit"},
  };
  for (const auto& f : faults) {
    try {
      ScreenNamesHeader(f.screens);
      ADD_FAILURE() << f.message << ": no error";
    } catch (const CompileError& e) {
      EXPECT_NE(std::string(e.what()).find(f.message), std::string::npos) << e.what();
    }
  }
}

TEST(CompileIntro, LinesJoinWithCrLfAndEndWithCtrlZ) {
  const std::string source =
      "{# title art}\n"
      "{CLS}{SGR 1;33;44}▓▓ Quintarra{SGR 0}\n"
      "\n"
      "{R 3 ═}{{}{X 41}\n";
  IntroFiles f = CompileIntro("intro.ans.src", source);
  EXPECT_EQ(f.ans, kEsc + "[2J" + kEsc + "[1;33;44m" + Bytes({0xB2, 0xB2}) + " Quintarra" + kEsc + "[0m" + "\r\n" +
                       "\r\n" + Bytes({0xCD, 0xCD, 0xCD}) + "{}A" + "\x1A");
  EXPECT_EQ(f.asc, Bytes({0xB2, 0xB2}) + " Quintarra\r\n\r\n" + Bytes({0xCD, 0xCD, 0xCD}) + "{}A\x1A");
}

TEST(CompileIntro, MalformedArtIsRefused) {
  std::string tooMany;
  for (int i = 0; i < 24; ++i) tooMany += "x\n";
  std::string exactly23;
  for (int i = 0; i < 23; ++i) exactly23 += "x\n";
  EXPECT_NO_THROW(CompileIntro("i", exactly23));
  EXPECT_NO_THROW(CompileIntro("i", "{SGR 1}" + std::string(79, 'x')));
  const ErrorCase cases[] = {
      {"24 lines", tooMany, "i:24: more than 23 lines of art"},
      {"80 columns", "ok\n" + std::string(80, 'x'), "i:2: the line is 80 characters wide"},
      {"80 columns by repeats", "{R 40 x}{R 40 y}", "the line is 80 characters wide"},
      {"SGR with letters", "{SGR 1;x}", "i:1: expected {SGR n;n;...}"},
      {"SGR without numbers", "{SGR}", "expected {SGR n;n;...}"},
      {"screen markup is not intro markup", "{P 1 1}", "unknown markup {P 1 1}"},
      {"unclosed", "{SGR 1", "is not closed on its line"},
      {"no CP437 form", "✓", "has no code page 437 form"},
      {"empty", "", "the intro art is empty"},
      {"comments only", "{# nothing}\n", "the intro art is empty"},
  };
  for (const auto& c : cases) {
    try {
      CompileIntro("i", c.source);
      ADD_FAILURE() << c.label << ": no error";
    } catch (const CompileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.label << ": " << e.what();
    }
  }
}

// The compiler program: every error reported, nothing written on failure.
class SlbcProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("slbc_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "src");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / "src" / name, std::ios::binary) << text;
  }
  int Run(std::string& errors) {
    std::string cmd = std::string(QUINTARA_BIN_DIR) + "/slbc " + (dir_ / "src").string() + " " +
                      (dir_ / "out").string() + " 2>" + (dir_ / "err.txt").string();
    int status = std::system(cmd.c_str());
    std::ifstream in(dir_ / "err.txt");
    std::stringstream buf;
    buf << in.rdbuf();
    errors = buf.str();
    return status;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / "out" / name, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
  }
  std::filesystem::path dir_;
};

TEST_F(SlbcProgram, WritesTheThreeFiles) {
  Write("002.scr", "name: Two\n{P 1 1}Hi");
  Write("intro.ans.src", "{SGR 1}Q\n");
  std::string errors;
  ASSERT_EQ(Run(errors), 0) << errors;
  std::string lib = Read("QUINTARA.SLB");
  ASSERT_EQ(lib.size(), 2 * 28 + 6);
  EXPECT_EQ(platform::GetUint32(lib, 4), 0u);
  EXPECT_EQ(platform::GetUint32(lib, 32), 6u);
  EXPECT_EQ(lib.substr(56), kEsc + "P" + Bytes({1, 1}) + "Hi");
  EXPECT_EQ(Read("QUINTARA.ANS"), kEsc + "[1mQ\x1A");
  EXPECT_EQ(Read("QUINTARA.ASC"), "Q\x1A");
}

TEST_F(SlbcProgram, ReportsEveryBadFileAndWritesNothing) {
  Write("001.scr", "name: One\nHello");
  Write("002.scr", "name: Two\n{P 1 1}ok");
  Write("03.scr", "name: Three\n{P 1 1}ok");
  Write("004.scr", "name: Four\n{P 1 1}\n{F 40}");
  Write("intro.ans.src", "fine\n");
  std::string errors;
  EXPECT_NE(Run(errors), 0);
  EXPECT_NE(errors.find("001.scr:2: text before the first"), std::string::npos) << errors;
  EXPECT_NE(errors.find("03.scr: a screen source is named by its number"), std::string::npos) << errors;
  EXPECT_NE(errors.find("004.scr:3: foreground 40"), std::string::npos) << errors;
  EXPECT_NE(errors.find("3 errors; nothing written"), std::string::npos) << errors;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out" / "QUINTARA.SLB"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out" / "QUINTARA.ANS"));
}

TEST_F(SlbcProgram, NamesTheScreensInAHeaderWrittenOnlyWhenItChanges) {
  Write("002.scr", "name: Two\n{P 1 1}Hi");
  const std::filesystem::path header = dir_ / "gen" / "screens" / "screen_names.h";
  auto names = [&] {
    std::string cmd = std::string(QUINTARA_BIN_DIR) + "/slbc --names " + (dir_ / "src").string() + " " +
                      header.string() + " 2>" + (dir_ / "err.txt").string();
    return std::system(cmd.c_str());
  };
  ASSERT_EQ(names(), 0);
  std::ifstream in(header);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("inline constexpr int kTwo = 2;"), std::string::npos) << text.str();

  // The same names again: the header is left as it was.
  const auto written = std::filesystem::last_write_time(header);
  std::filesystem::last_write_time(header, written - std::chrono::hours(1));
  Write("002.scr", "name: Two\n{P 1 1}Hello");
  ASSERT_EQ(names(), 0);
  EXPECT_EQ(std::filesystem::last_write_time(header), written - std::chrono::hours(1));

  Write("003.scr", "name: two\n{P 1 1}x");
  EXPECT_NE(names(), 0);
  std::ifstream err(dir_ / "err.txt");
  std::stringstream errors;
  errors << err.rdbuf();
  EXPECT_NE(errors.str().find("003.scr:1: the index name gives the name kTwo of 002.scr too"), std::string::npos)
      << errors.str();
}

TEST_F(SlbcProgram, MissingIntroSourceIsAnError) {
  Write("001.scr", "name: One\n{P 1 1}x");
  std::string errors;
  EXPECT_NE(Run(errors), 0);
  EXPECT_NE(errors.find("intro.ans.src: missing or unreadable"), std::string::npos) << errors;
}

}  // namespace
}  // namespace slbc
