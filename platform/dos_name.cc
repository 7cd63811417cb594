// DOS-name resolution, written once over the primitives every file system
// supplies (Exists, IsDirectory, ListEntries), so the in-memory file system
// of the tests cannot resolve a name otherwise than the real one.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace platform {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Components that name no entry of their own directory.
bool KeptAsWritten(const std::string& part) { return part.empty() || part == "." || part == ".."; }

struct Resolution {
  std::string path;
  size_t found = 0;  // components matched on disk, as written or in another case
};

class Resolver {
 public:
  Resolver(FileSystem& fs, std::vector<std::string> parts) : fs_(fs), parts_(std::move(parts)) {}

  // Resolves parts_[next...] below `path` (empty, or ending in "/").
  Resolution From(std::string path, size_t next) {
    Resolution r{std::move(path), 0};
    bool reachable = true;  // once a directory is missing, nothing below it is
    for (size_t i = next; i < parts_.size(); ++i) {
      const std::string& part = parts_[i];
      const std::string separator = i + 1 < parts_.size() ? "/" : "";
      if (KeptAsWritten(part) || !reachable) {
        r.path += part + separator;
        continue;
      }
      if (fs_.Exists(r.path + part) || fs_.IsDirectory(r.path + part)) {
        r.path += part + separator;
        ++r.found;
        continue;
      }
      std::vector<std::string> matches = Matches(r.path, part, !separator.empty());
      if (matches.empty()) {
        r.path += part + separator;
        reachable = false;
        continue;
      }
      if (matches.size() == 1 || separator.empty()) {
        r.path += matches.front() + separator;
        ++r.found;
        continue;
      }
      // Entries that differ only in case: the rest of the name decides.
      // Each further level of such twins multiplies the work, which stays
      // small for directories people make.
      Resolution best;
      for (size_t m = 0; m < matches.size(); ++m) {
        Resolution tail = From(r.path + matches[m] + separator, i + 1);
        if (m == 0 || tail.found > best.found) best = std::move(tail);
        if (best.found == MatchableAfter(i)) break;
      }
      best.found += r.found + 1;
      return best;
    }
    return r;
  }

 private:
  // The entries of `dir` that equal `part` but for case, in name order;
  // directories first when the name goes on below the component.
  std::vector<std::string> Matches(const std::string& dir, const std::string& part, bool goesOn) {
    std::vector<std::string> matches;
    for (std::string& entry : fs_.ListEntries(dir))
      if (SameIgnoringCase(entry, part)) matches.push_back(std::move(entry));
    std::sort(matches.begin(), matches.end());
    if (goesOn && matches.size() > 1) {
      std::stable_partition(matches.begin(), matches.end(),
                            [&](const std::string& entry) { return fs_.IsDirectory(dir + entry); });
    }
    return matches;
  }

  size_t MatchableAfter(size_t i) const {
    return static_cast<size_t>(
        std::count_if(parts_.begin() + static_cast<std::ptrdiff_t>(i) + 1, parts_.end(),
                      [](const std::string& part) { return !KeptAsWritten(part); }));
  }

  FileSystem& fs_;
  std::vector<std::string> parts_;
};

}  // namespace

std::string FileSystem::ResolveDosName(const std::string& name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  // "/a/b" splits into "", "a", "b": the leading empty part keeps the root.
  std::vector<std::string> parts;
  size_t pos = 0;
  while (true) {
    size_t slash = path.find('/', pos);
    parts.push_back(path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos));
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  return Resolver(*this, std::move(parts)).From(std::string(), 0).path;
}

}  // namespace platform
