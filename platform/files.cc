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

void ReplaceWholeFile(FileSystem& fs, const std::string& path, std::string_view content) {
  const std::string temp = path + ".tmp";
  try {
    // Exclusive, so two nodes rewriting the same file never share a
    // temporary; the second one is refused (70) and retried.
    std::unique_ptr<File> file = fs.Open(temp, Access::kWrite, Share::kExclusive);
    if (!content.empty()) file->WriteAt(0, content);
    file->Sync();
    // Renamed while still held: a node waiting for the temporary finds
    // its name free again, never this content half-way to its place.
    fs.Rename(temp, path);
    file.reset();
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
