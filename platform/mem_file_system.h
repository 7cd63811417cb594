// An in-memory file system with the locking rules of the real one, and a
// fault injector that fails a chosen write, for tests.
//
// Locks follow PosixFileSystem: an exclusive open (Share::kExclusive) is
// refused with 70 while another exclusive open of the file exists, and a
// shared open is refused while an exclusive one exists. Shared handles take
// their lock only per operation, so an exclusive open succeeds while shared
// handles stay open, and their reads and writes are refused with 70 until it
// is closed. Share::kNone (single-node operation) takes no lock and is never
// refused. Open handles follow their file through Rename and keep working
// after Remove, as on a POSIX file system.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/run_time_error.h"

namespace platform {

class MemFileSystem : public FileSystem {
 public:
  std::unique_ptr<File> Open(const std::string& path, Access access, Share share) override;
  // True for a file (not a directory).
  bool Exists(const std::string& path) override;
  // True for a directory added with AddDirectory or holding a file.
  bool IsDirectory(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override;
  std::vector<std::string> ListFiles(const std::string& dir) override;
  std::vector<std::string> ListEntries(const std::string& dir) override;
  void MakeDirectory(const std::string& path) override;
  bool CreateNew(const std::string& path, std::string_view content) override;

  // Direct access for fixtures and checks. Get gives "" for a missing file.
  void Put(const std::string& path, std::string content);
  std::string Get(const std::string& path) const;
  bool Has(const std::string& path) const { return files_.count(Key(path)) != 0; }
  void AddDirectory(const std::string& path) { dirs_.insert(Key(path)); }
  // The files, in name order.
  std::vector<std::string> FileNames() const;
  // Makes the n-th write from now (WriteAt, Append, Truncate, Rename,
  // Remove) fail with error `number` (57 unless told, 61 for a full disk)
  // and leave the file as it was; 0 turns it off.
  void FailWriteAfter(int n, int number = kDeviceIoError) {
    fail_countdown_ = n;
    fail_number_ = number;
  }
  // Makes every open of `path` fail with error `number` (75: a file the
  // program may not open) until called again with 0.
  void FailOpen(const std::string& path, int number) {
    if (number == 0) {
      failing_opens_.erase(Key(path));
    } else {
      failing_opens_[Key(path)] = number;
    }
  }
  // Simulates another node holding `path` exclusively: opens other than
  // Share::kNone fail with 70 while the count is above 0; each refused open
  // decrements it.
  void HoldLock(const std::string& path, int refusals) { held_[Key(path)] = refusals; }
  // Successful writes so far (the same operations FailWriteAfter counts).
  int writes() const { return writes_; }
  // Handles of `path` open right now.
  int OpenCount(const std::string& path) const;

  struct Node {
    std::string data;
    int exclusive = 0;  // exclusive handles open
    int open = 0;       // all handles open
  };

 private:
  friend class MemFile;
  static std::string Key(const std::string& path);
  static std::string Parent(const std::string& key);
  bool DirectoryExists(const std::string& key) const;
  std::vector<std::string> Children(const std::string& dir) const;
  // False when this write is the one FailWriteAfter picked.
  bool CountWrite();
  std::map<std::string, std::shared_ptr<Node>> files_;
  std::set<std::string> dirs_;
  std::map<std::string, int> held_;
  std::map<std::string, int> failing_opens_;
  int fail_countdown_ = 0;
  int fail_number_ = kDeviceIoError;
  int writes_ = 0;
};

}  // namespace platform
