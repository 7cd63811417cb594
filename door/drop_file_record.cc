#include "door/drop_file_record.h"

#include <cstdio>
#include <cstdlib>

#include "formats/file_names.h"
#include "platform/files.h"
#include "platform/program_state.h"
#include "platform/run_time_error.h"

namespace {

// The record this visit wrote when it took its drop file, to be written
// again at its end; empty before (and in a visit without a drop file).
std::string takenPath;
std::string takenText;
const platform::StateReset kResetTaken([] {
  takenPath.clear();
  takenText.clear();
});

// The lines of a CR LF text; a last line without its end counts too.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// A number of digits only in `base`, or nothing.
std::optional<uint64_t> Number(const std::string& text, int base, size_t most) {
  if (text.empty() || text.size() > most) return std::nullopt;
  for (char c : text) {
    bool digit = c >= '0' && c <= '9';
    bool hex = base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
    if (!digit && !hex) return std::nullopt;
  }
  return std::strtoull(text.c_str(), nullptr, base);
}

}  // namespace

std::string DropRecordFileName(std::string_view game, int node) {
  return GameFile(game, ".N" + std::to_string(node));
}

std::string EncodeDropRecord(const DropFileStamp& stamp) {
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(stamp.hash));
  return stamp.path + "\r\n" + std::to_string(stamp.modified) + "\r\n" + hash + "\r\n";
}

std::optional<DropFileStamp> DecodeDropRecord(std::string_view text) {
  std::vector<std::string> lines = Lines(text);
  if (lines.size() != 3 || lines[0].empty()) return std::nullopt;
  std::optional<uint64_t> modified = Number(lines[1], 10, 19);
  std::optional<uint64_t> hash = Number(lines[2], 16, 16);
  if (!modified || !hash || lines[2].size() != 16) return std::nullopt;
  return DropFileStamp{lines[0], static_cast<int64_t>(*modified), *hash};
}

uint64_t DropFileHash(const std::vector<std::string>& lines) {
  uint64_t hash = 14695981039346656037ull;
  auto add = [&hash](unsigned char c) {
    hash ^= c;
    hash *= 1099511628211ull;
  };
  for (const std::string& line : lines) {
    for (unsigned char c : line) add(c);
    add('\n');
  }
  return hash;
}

DropFileAge JudgeDropFile(const DropFileStamp& file, const std::optional<DropFileStamp>& last,
                          std::optional<int64_t> lastVisitEnded) {
  if (!last) return DropFileAge::kFresh;
  if (file.hash == last->hash && file.modified == last->modified) return DropFileAge::kReadBefore;
  if (lastVisitEnded && file.modified < *lastVisitEnded) return DropFileAge::kOlderThanLastVisit;
  return DropFileAge::kFresh;
}

DropFileAge AgeOfDropFile(platform::FileSystem& files, std::string_view game, int node, const std::string& path,
                          const std::vector<std::string>& lines) {
  std::optional<int64_t> modified = files.ModifiedTime(path);
  if (!modified) return DropFileAge::kFresh;
  const std::string record = DropRecordFileName(game, node);
  std::optional<DropFileStamp> last;
  try {
    if (files.Exists(record)) last = DecodeDropRecord(platform::ReadWholeFile(files, record, platform::Share::kNone));
  } catch (const platform::RunTimeError&) {
    // A record that cannot be read protects nothing; it is written anew.
  }
  return JudgeDropFile(DropFileStamp{path, *modified, DropFileHash(lines)}, last, files.ModifiedTime(record));
}

std::string RecordDropFileTaken(platform::FileSystem& files, std::string_view game, int node,
                                const std::string& path, const std::vector<std::string>& lines) {
  std::optional<int64_t> modified = files.ModifiedTime(path);
  if (!modified) return "";
  takenPath = DropRecordFileName(game, node);
  takenText = EncodeDropRecord(DropFileStamp{path, *modified, DropFileHash(lines)});
  try {
    platform::ReplaceWholeFile(files, takenPath, takenText);
  } catch (const platform::RunTimeError& e) {
    return e.what();
  }
  return "";
}

void MarkVisitEnded(platform::FileSystem& files) {
  if (takenPath.empty()) return;
  try {
    platform::ReplaceWholeFile(files, takenPath, takenText);
  } catch (const platform::RunTimeError&) {
    // The record of the visit's start stands.
  }
}
