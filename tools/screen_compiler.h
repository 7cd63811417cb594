// The screen compiler: turns the readable screen sources (screens/NNN.scr)
// into the records of the screen library, and the intro art source into the
// two intro files. The format is described in screens/README.md.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace slbc {

// A malformed source. The message names the file and line: "001.scr:4: ...".
class CompileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CompiledScreen {
  std::string name;  // index name, CP437, at most 20 characters, unpadded
  std::string data;  // the screen's bytes with ESC commands
};

// The screen number a source file name stands for ("022.scr" gives 22), or 0
// when the name is not three digits followed by ".scr" or is "000.scr".
int ScreenNumberOf(std::string_view fileName);

// Compiles one screen source. `fileName` is used in error messages only.
CompiledScreen CompileScreen(const std::string& fileName, std::string_view source);

// The whole library file: index entries for 1..highest number (28 bytes each:
// position from 1, length, blank-padded name; numbers without a screen get a
// zero length), then the screens' data in number order.
std::string BuildLibrary(const std::map<int, CompiledScreen>& screens);

// The name a screen goes by in the programs' code: "k" and the letters and
// digits of its index name, each word begun with a capital ("Make-up day?"
// gives kMakeUpDay). Empty when the name has no letter or digit.
std::string ScreenIdentifier(std::string_view indexName);

// The C++ header that names every screen: "inline constexpr int kName = N;"
// in namespace screens, in number order. A name without letters or digits,
// or two screens of one name, is a CompileError naming the file.
std::string ScreenNamesHeader(const std::map<int, CompiledScreen>& screens);

struct IntroFiles {
  std::string ans;  // CP437 with ANSI sequences, CR LF, Ctrl-Z at the end
  std::string asc;  // the same without colour
};

// Compiles the intro art source.
IntroFiles CompileIntro(const std::string& fileName, std::string_view source);

}  // namespace slbc
