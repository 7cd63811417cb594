// Files with the sharing modes of the door: open modes map onto advisory
// locks, failures are run-time errors (platform/run_time_error.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Access {
  kRead,       // existing file, read only (53 / 76 when missing)
  kWrite,      // created or truncated, write only (text files written whole)
  kReadWrite,  // random access, created empty when missing
  kAppend,     // every write goes to the end, created when missing
};

enum class Share {
  kNone,       // single-node operation: no lock taken
  kShared,     // coexists with other shared opens; a shared lock is held only
               // while one read or write is under way
  kExclusive,  // "not shared", "locked" or "deny write": excludes every other
               // open from open to close
};

// Who owns a file and who may use it: what a replaced file keeps.
struct FileAttributes {
  uint32_t mode = 0;   // permission bits (with set-id and sticky bits)
  uint32_t owner = 0;  // user id
  uint32_t group = 0;  // group id
  uint32_t links = 1;  // names the file has (hard links)
  bool regular = true; // false for a device, a pipe or a socket
};

class File {
 public:
  virtual ~File() = default;
  virtual uint64_t Size() = 0;
  // Up to n bytes from offset; fewer at the end of the file.
  virtual std::string ReadAt(uint64_t offset, size_t n) = 0;
  // Writes all of data at offset in one call (a whole record never tears
  // between nodes).
  virtual void WriteAt(uint64_t offset, std::string_view data) = 0;
  // Writes all of data at the end of the file in one call.
  virtual void Append(std::string_view data) = 0;
  virtual void Truncate(uint64_t size) = 0;
  // Flushes to stable storage (before a rename that replaces a file).
  virtual void Sync() {}
  // Gives the file these permission bits, owner and group. False when the
  // owner or the group could not be given (the permission bits are set in
  // any case).
  virtual bool SetAttributes(const FileAttributes& attributes) {
    (void)attributes;
    return true;
  }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Throws RunTimeError: 53 missing file, 76 missing directory, 70 lock
  // refused, 75 access denied, 64 bad name.
  virtual std::unique_ptr<File> Open(const std::string& path, Access access, Share share) = 0;
  virtual bool Exists(const std::string& path) = 0;
  virtual bool IsDirectory(const std::string& path) = 0;
  // Replaces `to` atomically when it exists.
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  virtual void Remove(const std::string& path) = 0;
  // The name on disk that a DOS-style name stands for: "\" separates
  // directories like "/", and each component that does not exist as written
  // is matched case-insensitively against the entries of its directory. A
  // component that matches nothing is kept as written (a new file is created
  // with the name as written), and so is everything after it. Where several
  // entries differ only in case, the one under which the rest of the name
  // reaches furthest is taken, a directory before a file where the name goes
  // on, and otherwise the first in name order. Empty, "." and ".."
  // components are kept as they stand. Written once over Exists,
  // IsDirectory and ListEntries, so every file system resolves alike.
  std::string ResolveDosName(const std::string& name);
  // The name of the file `path` stands for: a symbolic link is followed to
  // its target (which need not exist yet), again while the target is a
  // link. Throws 64 for a loop of links.
  virtual std::string FollowLinks(const std::string& path) { return path; }
  // The attributes of the file `path` stands for; nothing when there is no
  // such file.
  virtual std::optional<FileAttributes> Attributes(const std::string& path) {
    (void)path;
    return std::nullopt;
  }
  // The names of the regular files in directory `dir`, in name order (76
  // when it is not a directory).
  virtual std::vector<std::string> ListFiles(const std::string& dir) = 0;
  // The names of every entry of directory `dir` (files, directories, links
  // and the rest, but not "." and ".."), in name order; none when `dir` is
  // not a directory or cannot be read.
  virtual std::vector<std::string> ListEntries(const std::string& dir) = 0;
  // Makes directory `path` (its parent must exist); an existing directory
  // is left as it is.
  virtual void MakeDirectory(const std::string& path) = 0;
  // Creates `path` holding `content` only when nothing has that name yet:
  // false, and nothing changed, when it exists (a lock file of another
  // program, a busy flag).
  virtual bool CreateNew(const std::string& path, std::string_view content) = 0;
  // The absolute name of the current directory, for names another program
  // reads (binkd's attach lists); "." where there is none (in memory).
  virtual std::string CurrentDirectory() { return "."; }
};

// Whole-file helpers built on FileSystem.
// The whole content of a file (53 when missing).
std::string ReadWholeFile(FileSystem& fs, const std::string& path, Share share);
// Writes a whole file of the program's own through a temporary file beside
// it and a rename, so a reader or a crash never sees it half written. A
// symbolic link is followed and the file behind it replaced; the replaced
// file's permission bits, and its owner and group where the writer may give
// them, pass to the new one.
void ReplaceWholeFile(FileSystem& fs, const std::string& path, std::string_view content);
// Writes a whole file that the sysop may have placed (a bulletin, the
// configuration, the node table): a symbolic link is followed and the file
// behind it written; an existing file keeps its owner, group, permission
// bits and hard links. It is replaced through a temporary file where that
// keeps all of these; otherwise (a directory that lets no temporary file be
// made, an owner the writer cannot give, a file with more than one name, a
// device such as /dev/null) it is written in place under an exclusive lock. A new file is created as
// ReplaceWholeFile creates it.
void ReplaceSysopFile(FileSystem& fs, const std::string& path, std::string_view content);

// Record helpers for fixed-record files; record numbers count from 1.
uint64_t RecordCount(File& file, size_t recordSize);
// The record, or an empty string when it lies (partly) beyond the end.
std::string ReadRecord(File& file, uint64_t recNo, size_t recordSize);
void WriteRecord(File& file, uint64_t recNo, std::string_view record);

// A directory name with its separator: one ending in "/" or "\" keeps it, an
// empty one stays empty (the current directory), others get "/".
std::string WithDirSeparator(const std::string& dir);

}  // namespace platform
