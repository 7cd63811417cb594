#include "platform/files.h"

#include "platform/run_time_error.h"

namespace platform {

std::string ReadWholeFile(FileSystem& fs, const std::string& path, Share share) {
  std::unique_ptr<File> file = fs.Open(path, Access::kRead, share);
  std::string content;
  // Read until the end rather than trusting one Size(): the file may grow
  // while it is read, and a short read is not the end.
  for (;;) {
    std::string chunk = file->ReadAt(content.size(), 1 << 16);
    if (chunk.empty()) break;
    content += chunk;
  }
  return content;
}

namespace {

// Writes `content` to a temporary file beside `path`, gives it `like`'s
// attributes and renames it over `path`. With `ownerRequired`, a temporary
// that cannot be given `like`'s owner and group is dropped and false
// returned, `path` untouched.
bool ReplaceThroughTemporary(FileSystem& fs, const std::string& path, std::string_view content,
                             const std::optional<FileAttributes>& like, bool ownerRequired) {
  const std::string temp = path + ".tmp";
  try {
    // Exclusive, so two nodes rewriting the same file never share a
    // temporary; the second one is refused (70) and retried.
    std::unique_ptr<File> file = fs.Open(temp, Access::kWrite, Share::kExclusive);
    if (like && !file->SetAttributes(*like) && ownerRequired) {
      file.reset();
      fs.Remove(temp);
      return false;
    }
    if (!content.empty()) file->WriteAt(0, content);
    file->Sync();
    // Renamed while still held: a node waiting for the temporary finds
    // its name free again, never this content half-way to its place.
    fs.Rename(temp, path);
    file.reset();
    return true;
  } catch (const RunTimeError& e) {
    // Leave no half-written temporary behind, unless it belongs to the
    // node that holds it.
    if (e.number() != kSharingRefused) {
      try {
        if (fs.Exists(temp)) fs.Remove(temp);
      } catch (const RunTimeError&) {
      }
    }
    throw;
  }
}

// Writes `content` over the file itself, under an exclusive lock: the file
// keeps everything but its content. Only a regular file has a length to cut.
void RewriteInPlace(FileSystem& fs, const std::string& path, std::string_view content, bool regular = true) {
  if (!regular) {
    // A device (such as /dev/null) is only written to; anything else that
    // is not a regular file (a FIFO) the file system refuses.
    std::unique_ptr<File> device = fs.Open(path, Access::kAppend, Share::kExclusive);
    device->Append(content);
    return;
  }
  std::unique_ptr<File> file = fs.Open(path, Access::kReadWrite, Share::kExclusive);
  if (!content.empty()) file->WriteAt(0, content);
  file->Truncate(content.size());
  file->Sync();
}

}  // namespace

void ReplaceWholeFile(FileSystem& fs, const std::string& path, std::string_view content) {
  const std::string real = fs.FollowLinks(path);
  ReplaceThroughTemporary(fs, real, content, fs.Attributes(real), false);
}

void ReplaceSysopFile(FileSystem& fs, const std::string& path, std::string_view content) {
  const std::string real = fs.FollowLinks(path);
  const std::optional<FileAttributes> attributes = fs.Attributes(real);
  if (!attributes) {
    ReplaceThroughTemporary(fs, real, content, std::nullopt, false);
    return;
  }
  // A rename would leave the file's other names on the old content, or put
  // a plain file in a device's place.
  if (attributes->links > 1 || !attributes->regular) {
    RewriteInPlace(fs, real, content, attributes->regular);
    return;
  }
  try {
    if (ReplaceThroughTemporary(fs, real, content, attributes, true)) return;
  } catch (const RunTimeError& e) {
    // The directory lets no temporary file be made (or not renamed over
    // the file): the file itself may still be writable.
    if (e.number() != kAccessDenied) throw;
    RewriteInPlace(fs, real, content);
    return;
  }
  // A new file could not be given the owner: write into this one. Should
  // the file itself refuse the writer, it is replaced as before, keeping its
  // permission bits.
  try {
    RewriteInPlace(fs, real, content);
  } catch (const RunTimeError& e) {
    if (e.number() != kAccessDenied) throw;
    ReplaceThroughTemporary(fs, real, content, attributes, false);
  }
}

uint64_t RecordCount(File& file, size_t recordSize) {
  if (recordSize == 0) return 0;
  return file.Size() / recordSize;
}

std::string ReadRecord(File& file, uint64_t recNo, size_t recordSize) {
  if (recNo < 1 || recordSize == 0) return std::string();
  uint64_t offset = (recNo - 1) * recordSize;
  std::string record = file.ReadAt(offset, recordSize);
  if (record.size() != recordSize) return std::string();
  return record;
}

void WriteRecord(File& file, uint64_t recNo, std::string_view record) {
  if (recNo < 1) throw RunTimeError(kBadRecordNumber, "bad record number");
  file.WriteAt((recNo - 1) * record.size(), record);
}

std::string WithDirSeparator(const std::string& dir) {
  if (dir.empty()) return dir;
  char last = dir.back();
  if (last == '/' || last == '\\') return dir;
  return dir + "/";
}

}  // namespace platform
