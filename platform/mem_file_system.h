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
//
// Files and directories have an owner, a group and permission bits, and the
// program runs as a user with a umask (root, umask 022, unless SetUser says
// otherwise): a user other than root may open a file only as its permission
// bits allow (directories are not checked) and give a file only the owner
// and group it may. Symbolic links (AddLink) are followed by readers always
// and by writers as FileSystem's rules allow; new files and directories take
// the attributes those rules give them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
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
  TemporaryFile CreateTemporary(const std::string& beside) override;
  std::string FollowLinks(const std::string& path) override;
  std::optional<FileAttributes> Attributes(const std::string& path) override;
  std::optional<int64_t> ModifiedTime(const std::string& path) override;
  // Gives a file the time of a change as a fixture: a file changed before
  // another is one whose time is the lesser.
  void SetModifiedTime(const std::string& path, int64_t modified);

  // The user the program runs as, and its umask.
  void SetUser(uint32_t uid, uint32_t gid, uint32_t umask) { user_ = User{uid, gid, umask}; }
  // A symbolic link at `path` whose text is `target` (relative to the link's
  // directory unless it starts with "/"), made by `owner`.
  void AddLink(const std::string& path, const std::string& target, uint32_t owner = 0);
  bool IsLink(const std::string& path) const { return links_.count(Key(path)) != 0; }
  // The owner, group and permission bits of a file or a directory, as they
  // stand (a link is not followed); nothing when there is neither.
  std::optional<FileAttributes> AttributesOf(const std::string& path) const;
  // Gives a file (or a directory, which is made when missing) these
  // attributes, as a fixture.
  void SetAttributesOf(const std::string& path, uint32_t mode, uint32_t owner, uint32_t group);

  // Direct access for fixtures and checks. Get gives "" for a missing file;
  // Put changes the file like a write.
  void Put(const std::string& path, std::string content);
  std::string Get(const std::string& path) const;
  bool Has(const std::string& path) const { return files_.count(Key(path)) != 0; }
  void AddDirectory(const std::string& path) { dirs_.insert(Key(path)); }
  // The files, in name order.
  std::vector<std::string> FileNames() const;
  // Makes the n-th write from now (WriteAt, Append, Truncate, Rename,
  // Remove) fail with error `number` (the disk's input/output error unless
  // told, 61 for a full disk) and leave the file as it was; 0 turns it off.
  void FailWriteAfter(int n, int number = kDiskMediaError) {
    fail_countdown_ = n;
    fail_number_ = number;
  }
  // Makes every read of the file `path` names (it must exist) fail as the
  // system call would with errno `err` (EIO: a bad sector), until called
  // again with 0.
  void FailRead(const std::string& path, int err);
  // A disk of `blocks` blocks of `blockSize` bytes for all files together,
  // each file taking whole blocks (as tmpfs and most disks do): a write
  // that needs a block more than are free fails with ENOSPC and leaves the
  // file as it was, though a file with room left in its last block still
  // grows into it. No limit until called.
  void SetDiskSize(uint64_t blocks, uint64_t blockSize = 4096) {
    disk_blocks_ = blocks;
    block_size_ = blockSize;
  }
  // The blocks the files take now.
  uint64_t BlocksUsed() const;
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
    FileAttributes attributes{0644, 0, 0, 1, true};
    int64_t modified = 0;
    int read_errno = 0;  // FailRead
  };

 private:
  friend class MemFile;
  struct User {
    uint32_t uid = 0;
    uint32_t gid = 0;
    uint32_t umask = 022;
  };
  struct Link {
    std::string target;
    uint32_t owner = 0;
  };
  // The key `path` stands for once its links are followed: all of them for
  // a reader, those MayFollowLink allows for a writer (75 for another), the
  // last component only with `followLeaf`.
  std::string Resolve(const std::string& path, bool writing, bool followLeaf) const;
  // The file `path` names (through links), or null for none or a path
  // that cannot be resolved.
  const Node* FileAt(const std::string& path) const;
  std::string Resolve(const std::string& path, bool writing, bool followLeaf, int& hops) const;
  FileAttributes DirectoryAttributes(const std::string& key) const;
  // The attributes a new file `key` takes, as the user may give them.
  FileAttributes NewFileAttributesFor(const std::string& key) const;
  // `wanted` as far as the user may give it to a file it makes or holds;
  // false in `kept` where the owner or the group could not be given.
  FileAttributes Given(const FileAttributes& wanted, uint32_t owner, bool& kept) const;
  std::shared_ptr<Node> MakeFile(const std::string& key, std::string content);
  bool MayOpen(const Node& node, bool read, bool write) const;
  static std::string Key(const std::string& path);
  static std::string Parent(const std::string& key);
  bool DirectoryExists(const std::string& key) const;
  std::vector<std::string> Children(const std::string& dir) const;
  // False when this write is the one FailWriteAfter picked.
  bool CountWrite();
  // Throws the full disk's error when `node` growing to `size` bytes needs
  // more blocks than are free.
  void CheckRoom(const Node& node, uint64_t size, const std::string& what) const;
  std::map<std::string, std::shared_ptr<Node>> files_;
  std::set<std::string> dirs_;
  std::map<std::string, FileAttributes> dir_attributes_;
  std::map<std::string, Link> links_;
  User user_;
  int64_t clock_ = 0;
  int temporaries_ = 0;
  std::map<std::string, int> held_;
  std::map<std::string, int> failing_opens_;
  uint64_t disk_blocks_ = 0;  // 0: no limit
  uint64_t block_size_ = 4096;
  int fail_countdown_ = 0;
  int fail_number_ = kDiskMediaError;
  int writes_ = 0;
};

}  // namespace platform
