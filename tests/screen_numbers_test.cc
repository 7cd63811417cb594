// Every screen the programs show must be in the screen library the build
// produced: the sources are scanned for the screen numbers they name, and
// each one is looked up in QUINTARA.SLB.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/screen_drawing.h"
#include "formats/screen_library.h"
#include "platform/fake_env.h"

namespace {

namespace fs = std::filesystem;

// Screen number -> the places ("file:line") that name it.
using References = std::map<int, std::vector<std::string>>;

// The screen numbers a piece of source names: DisplayScreen(n, ...) and
// ShowScreen(n, ...) with a number written out, and the pages of
// ViewHelp(count, first).
void ScanSource(const std::string& text, const std::string& where, References& refs) {
  static const std::regex kScreen(R"(\b(?:DisplayScreen|ShowScreen)\s*\(\s*(\d+)\s*[,)])");
  static const std::regex kHelp(R"(\bViewHelp\s*\(\s*(\d+)\s*,\s*(\d+)\s*\))");
  std::istringstream lines(text);
  std::string line;
  for (int lineNo = 1; std::getline(lines, line); ++lineNo) {
    std::string place = where + ":" + std::to_string(lineNo);
    for (std::sregex_iterator m(line.begin(), line.end(), kScreen), end; m != end; ++m) {
      refs[std::stoi((*m)[1])].push_back(place);
    }
    for (std::sregex_iterator m(line.begin(), line.end(), kHelp), end; m != end; ++m) {
      int count = std::stoi((*m)[1]), first = std::stoi((*m)[2]);
      for (int page = first; page < first + count; ++page) refs[page].push_back(place);
    }
  }
}

References ScanTree() {
  References refs;
  for (const char* folder : {"game", "league", "door", "setup", "editor"}) {
    fs::path dir = fs::path(QUINTARA_SOURCE_DIR) / folder;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const fs::path& path = entry.path();
      std::string name = path.filename().string();
      bool source = path.extension() == ".cc" || path.extension() == ".h";
      // Tests draw from small libraries of their own.
      bool test = name.size() > 8 && name.substr(name.size() - 8) == "_test.cc";
      if (!entry.is_regular_file() || !source || test) continue;
      std::ifstream in(path);
      std::stringstream text;
      text << in.rdbuf();
      ScanSource(text.str(), fs::relative(path, QUINTARA_SOURCE_DIR).string(), refs);
    }
  }
  return refs;
}

TEST(ScreenNumbers, ScannerFindsWrittenOutNumbersOnly) {
  const struct {
    const char* source;
    std::set<int> numbers;
  } cases[] = {
      {"DisplayScreen(28, false);", {28}},
      {"  DisplayScreen( 21 , true);", {21}},
      {"ShowScreen(57, true); ShowScreen(56);", {56, 57}},
      {"DisplayScreen(46 + step, false);", {}},
      {"DisplayScreen(first + page, false);", {}},
      {"DisplayScreen(number, clearFirst, library)", {}},
      {"ViewHelp(3, 87);", {87, 88, 89}},
      {"ViewHelp(count, first)", {}},
      {"MyDisplayScreen(5, false);", {}},
      {"DisplayScreen(5", {}},
  };
  for (const auto& c : cases) {
    References refs;
    ScanSource(c.source, "x.cc", refs);
    std::set<int> found;
    for (const auto& [number, places] : refs) found.insert(number);
    EXPECT_EQ(found, c.numbers) << c.source;
  }
}

TEST(ScreenNumbers, EveryScreenTheCodeShowsIsInTheLibrary) {
  std::ifstream in(std::string(QUINTARA_BIN_DIR) + "/QUINTARA.SLB", std::ios::binary);
  ASSERT_TRUE(in) << "the build did not produce QUINTARA.SLB in " << QUINTARA_BIN_DIR;
  std::stringstream library;
  library << in.rdbuf();

  References refs = ScanTree();
  // Screens the door chooses through tables rather than by a written-out
  // number: the opening screens and the start-up failure screens of each
  // error stage.
  for (int number : {1, 3, 9, 10, 11, 13, 15, 16, 17}) refs[number].push_back("start-up and its error stages");

  platform::FakeEnv fake;
  fake.files.Put("QUINTARA.SLB", library.str());
  for (const auto& [number, places] : refs) {
    std::optional<std::string> data = ReadScreen("QUINTARA.SLB", number, false);
    std::string named;
    for (const std::string& place : places) named += "\n  " + place;
    EXPECT_TRUE(data && !data->empty()) << "screen " << number << " is not in QUINTARA.SLB; named at:" << named;
  }
}

}  // namespace
