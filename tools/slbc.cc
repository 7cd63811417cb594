// slbc: compiles the screen sources of a directory (NNN.scr and
// intro.ans.src) into QUINTARA.SLB, QUINTARA.ANS and QUINTARA.ASC, or, with
// --names, writes the C++ header that names the screens for the programs.
//
//   slbc <screens directory> <output directory>
//   slbc --names <screens directory> <header>
//
// Every malformed source is reported as "file:line: problem" on standard
// error; then nothing is written and the exit status is 1. The header is
// written only when its text changes, so that editing a screen's text does
// not rebuild the programs.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "formats/file_names.h"
#include "formats/screen_library.h"
#include "platform/files.h"
#include "platform/posix_file_system.h"
#include "platform/run_time_error.h"
#include "tools/screen_compiler.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kIntroSource = "intro.ans.src";

// Reads the whole file in binary mode, so line endings reach the compiler unchanged. The final
// test looks at the input stream, not at buf, so an empty file counts as read and yields an empty
// string.
bool ReadFile(const fs::path& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  content = buf.str();
  return !in.bad();
}

// Writes through a fresh temporary file beside it and a rename (the
// platform's whole-file replace), so a build never leaves a half-written
// library behind and a name planted beside it is never written through.
bool WriteFile(const fs::path& path, const std::string& content) {
  platform::PosixFileSystem files;
  try {
    platform::ReplaceWholeFile(files, path.string(), content);
  } catch (const platform::RunTimeError& e) {
    std::cerr << "slbc: " << e.what() << "\n";
    return false;
  }
  return true;
}

// Compiles every NNN.scr of `sourceDir`, adding each problem to `errors`;
// nothing when the directory cannot be read (said on standard error).
std::optional<std::map<int, slbc::CompiledScreen>> CompileSources(const fs::path& sourceDir,
                                                                  std::vector<std::string>& errors) {
  std::map<int, slbc::CompiledScreen> screens;
  std::vector<fs::path> sources;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(sourceDir, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".scr") sources.push_back(entry.path());
  }
  if (ec) {
    std::cerr << "slbc: cannot read the directory " << sourceDir.string() << ": " << ec.message() << "\n";
    return std::nullopt;
  }
  std::sort(sources.begin(), sources.end());

  for (const fs::path& path : sources) {
    const std::string fileName = path.filename().string();
    int number = slbc::ScreenNumberOf(fileName);
    if (number == 0) {
      errors.push_back(fileName + ": a screen source is named by its number in three digits, 001.scr to 999.scr");
      continue;
    }
    std::string text;
    if (!ReadFile(path, text)) {
      errors.push_back(fileName + ": cannot be read");
      continue;
    }
    try {
      screens[number] = slbc::CompileScreen(fileName, text);
    } catch (const slbc::CompileError& e) {
      errors.push_back(e.what());
    }
  }
  if (screens.empty() && errors.empty()) errors.push_back(sourceDir.string() + ": no screen sources (NNN.scr)");
  return screens;
}

int ReportErrors(const std::vector<std::string>& errors) {
  for (const std::string& error : errors) std::cerr << error << "\n";
  std::cerr << "slbc: " << errors.size() << (errors.size() == 1 ? " error" : " errors") << "; nothing written\n";
  return 1;
}

int WriteNames(const fs::path& sourceDir, const fs::path& header) {
  std::vector<std::string> errors;
  std::optional<std::map<int, slbc::CompiledScreen>> screens = CompileSources(sourceDir, errors);
  if (!screens) return 1;
  std::string text;
  if (errors.empty()) {
    try {
      text = slbc::ScreenNamesHeader(*screens);
    } catch (const slbc::CompileError& e) {
      errors.push_back(e.what());
    }
  }
  if (!errors.empty()) return ReportErrors(errors);
  std::string old;
  if (ReadFile(header, old) && old == text) return 0;
  std::error_code ec;
  if (header.has_parent_path()) fs::create_directories(header.parent_path(), ec);
  if (!WriteFile(header, text)) {
    std::cerr << "slbc: cannot write " << header.string() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--names") return WriteNames(argv[2], argv[3]);
  if (argc != 3) {
    std::cerr << "usage: slbc <screens directory> <output directory>\n"
                 "       slbc --names <screens directory> <header>\n";
    return 2;
  }
  const fs::path sourceDir = argv[1];
  const fs::path outputDir = argv[2];
  std::vector<std::string> errors;
  std::optional<std::map<int, slbc::CompiledScreen>> compiled = CompileSources(sourceDir, errors);
  if (!compiled) return 1;
  const std::map<int, slbc::CompiledScreen>& screens = *compiled;

  slbc::IntroFiles intro;
  std::string introText;
  if (!ReadFile(sourceDir / kIntroSource, introText)) {
    errors.push_back(std::string(kIntroSource) + ": missing or unreadable");
  } else {
    try {
      intro = slbc::CompileIntro(kIntroSource, introText);
    } catch (const slbc::CompileError& e) {
      errors.push_back(e.what());
    }
  }

  if (!errors.empty()) return ReportErrors(errors);

  std::error_code ec;
  fs::create_directories(outputDir, ec);
  const std::pair<std::string, const std::string*> outputs[] = {
      {ScreenLibraryFileName(kGameFileName), nullptr},
      {AnsiIntroFileName(kGameFileName), &intro.ans},
      {AsciiIntroFileName(kGameFileName), &intro.asc}};
  const std::string library = slbc::BuildLibrary(screens);
  for (const auto& [name, content] : outputs) {
    if (!WriteFile(outputDir / name, content ? *content : library)) {
      std::cerr << "slbc: cannot write " << (outputDir / name).string() << "\n";
      return 1;
    }
  }
  return 0;
}
