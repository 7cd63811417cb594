// An in-memory file system with the locking rules of the real one, and a
// fault injector that fails a chosen write, for tests.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/files.h"

namespace platform {

class MemFileSystem : public FileSystem {
 public:
  std::unique_ptr<File> Open(const std::string& path, Access access, Share share) override;
  bool Exists(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override;
  std::string ResolveDosName(const std::string& name) override;

  // Direct access for fixtures and checks.
  void Put(const std::string& path, std::string content) { files_[path] = std::move(content); }
  std::string Get(const std::string& path) const;
  bool Has(const std::string& path) const { return files_.count(path) != 0; }
  void AddDirectory(const std::string& path) { dirs_.insert({path, true}); }
  // Makes the n-th write from now (WriteAt, Append, Truncate, Rename) fail
  // with error 57 and leave the file as it was; 0 turns it off.
  void FailWriteAfter(int n) { fail_countdown_ = n; }
  // Simulates another node holding `path` exclusively: opens fail with 70
  // while the count is above 0; each refused open decrements it.
  void HoldLock(const std::string& path, int refusals) { held_[path] = refusals; }
  int writes() const { return writes_; }

 private:
  friend class MemFile;
  bool CountWrite();
  std::map<std::string, std::string> files_;
  std::map<std::string, bool> dirs_;
  std::map<std::string, int> held_;
  std::map<std::string, int> exclusive_;  // open exclusive handles per path
  int fail_countdown_ = 0;
  int writes_ = 0;
};

}  // namespace platform
