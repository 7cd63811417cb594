#include "formats/screen_library.h"

#include <algorithm>
#include <memory>

#include "formats/share_mode.h"
#include "platform/coding.h"
#include "platform/env.h"
#include "platform/files.h"

namespace {

constexpr size_t kNameWidth = 20;

// Opens the library for reading; nothing when it does not exist (also when
// it vanishes between the test and the open).
std::unique_ptr<platform::File> OpenLibrary(const std::string& path, bool shared) {
  platform::FileSystem& files = *platform::env().files;
  if (!files.Exists(path)) return nullptr;
  try {
    return files.Open(path, platform::Access::kRead, SharedMode(shared));
  } catch (const platform::RunTimeError& e) {
    if (e.number() == platform::kFileNotFound) return nullptr;
    throw;
  }
}

std::optional<ScreenEntry> EntryOf(platform::File& file, int number) {
  if (number < 1) return std::nullopt;
  uint64_t offset = static_cast<uint64_t>(number - 1) * kScreenEntrySize;
  if (offset + kScreenEntrySize > file.Size()) return std::nullopt;
  std::string raw = file.ReadAt(offset, kScreenEntrySize);
  if (raw.size() < kScreenEntrySize) return std::nullopt;
  ScreenEntry entry;
  entry.position = platform::GetUint32(raw, 0);
  entry.length = platform::GetUint32(raw, 4);
  entry.name = platform::GetText(raw, 8, kNameWidth);
  return entry;
}

// The system's reason in a failed operation's words, without the file's
// name in front ("open: Permission denied").
std::string Reason(const std::string& path, const std::string& what) {
  if (what.compare(0, path.size() + 2, path + ": ") == 0) return what.substr(path.size() + 2);
  return what;
}

LibraryProblem CutShort(const std::string& path, uint64_t screen) {
  return {platform::kInputPastEnd,
          path + " file is cut short at screen " + std::to_string(screen) + " and is needed to run."};
}

}  // namespace

LibraryProblem UnreadableLibrary(const std::string& path, const platform::RunTimeError& error) {
  return {error.number(), path + " file cannot be read (" + Reason(path, error.what()) + ") and is needed to run."};
}

std::optional<LibraryProblem> CheckScreenLibrary(const std::string& path, bool shared) {
  platform::FileSystem& files = *platform::env().files;
  const std::string needed = " and is needed to run.";
  if (!files.Exists(path) && !files.IsDirectory(path)) {
    return LibraryProblem{platform::kFileNotFound, path + " file does not exist" + needed};
  }
  try {
    std::unique_ptr<platform::File> file =
        files.Open(path, platform::Access::kRead, SharedMode(shared));
    const uint64_t size = file->Size();
    // The index runs from the start of the file to the first screen's
    // data; every entry in it must lie whole inside the file, and so must
    // the data of every screen it names.
    if (size < kScreenEntrySize) return CutShort(path, 1);
    uint64_t indexEnd = size;
    std::string index;
    for (uint64_t n = 1; (n - 1) * kScreenEntrySize < indexEnd; ++n) {
      const uint64_t offset = (n - 1) * kScreenEntrySize;
      if (offset + kScreenEntrySize > indexEnd) {
        // The file ends inside this entry; a screen's data right after the
        // index may start anywhere, so only a file that is all index is cut.
        if (indexEnd == size) return CutShort(path, n);
        break;
      }
      if (offset + kScreenEntrySize > index.size()) {
        index += file->ReadAt(index.size(), static_cast<size_t>(std::min<uint64_t>(indexEnd - index.size(), 1 << 16)));
        if (offset + kScreenEntrySize > index.size()) return CutShort(path, n);
      }
      const uint32_t position = platform::GetUint32(index, offset);
      const uint32_t length = platform::GetUint32(index, offset + 4);
      if (length == 0) continue;
      if (position < 1 || position - 1 + static_cast<uint64_t>(length) > size) return CutShort(path, n);
      indexEnd = std::min<uint64_t>(indexEnd, position - 1);
    }
  } catch (const platform::RunTimeError& e) {
    if (e.number() == platform::kFileNotFound) {
      return LibraryProblem{platform::kFileNotFound, path + " file does not exist" + needed};
    }
    return UnreadableLibrary(path, e);
  }
  return std::nullopt;
}

std::optional<ScreenEntry> ReadScreenEntry(const std::string& path, int number, bool shared) {
  std::unique_ptr<platform::File> file = OpenLibrary(path, shared);
  if (!file) return std::nullopt;
  return EntryOf(*file, number);
}

std::optional<std::string> ReadScreen(const std::string& path, int number, bool shared) {
  std::unique_ptr<platform::File> file = OpenLibrary(path, shared);
  if (!file) return std::nullopt;
  std::optional<ScreenEntry> entry = EntryOf(*file, number);
  if (!entry) return std::nullopt;
  if (entry->length == 0) return std::string();
  // Position counts from 1; the whole screen must lie inside the file.
  uint64_t size = file->Size();
  if (entry->position < 1 || entry->position - 1 + static_cast<uint64_t>(entry->length) > size) {
    return std::nullopt;
  }
  std::string data = file->ReadAt(entry->position - 1, entry->length);
  if (data.size() != entry->length) return std::nullopt;
  return data;
}
