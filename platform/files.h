// Files with the sharing modes of the door: open modes map onto advisory
// locks, failures are run-time errors (platform/run_time_error.h).
#pragma once

#include <cstdint>
#include <functional>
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

// One entry of a directory, as the choice of a new file's attributes sees
// it: only the directory's regular files (never a link) are offered.
struct DirectoryFile {
  std::string name;
  FileAttributes attributes;
  int64_t modified = 0;  // last change of the content, any steady unit
};

// The owner, group and permission bits a new file named `name` takes in a
// directory with these attributes and files, made by a program whose
// umask is `umask`. A new file is like the files already there: the
// directory's data files (regular, not executable, not hidden) whose name
// has the new one's stem (the part before the first ".", in any case) come
// first, and of those the one changed last, which is the one the programs
// keep writing; without such a file, any data file of the directory; the
// execute and set-id bits are never passed on and the owner may always
// read and write it. Where the directory holds no data file, the file takes
// the directory's owner and group and the mode the umask gives, so root
// never leaves a file that the directory's owner cannot open.
FileAttributes NewFileAttributes(const std::string& name, const FileAttributes& directory,
                                 const std::vector<DirectoryFile>& files, uint32_t umask);
// Whether two names have the same stem (the part before the first ".", in
// any case).
bool SameStem(const std::string& a, const std::string& b);
// True when `file` is a data file of `name`'s stem other than `name`: where a
// directory holds one, NewFileAttributes takes one of those, and the rest of
// the directory need not be looked at.
bool IsKinOf(const DirectoryFile& file, const std::string& name);
// A new directory takes its parent's owner, group and permission bits (the
// set-group-id bit included, the sticky bit not).
FileAttributes NewDirectoryAttributes(const FileAttributes& parent);

// Whether a program writing through a symbolic link may follow it: a link
// that root or the program's own user made, or one whose owner owns what it
// leads to (for a file not made yet, the directory it would be made in).
// Anyone else's link could make the program write where its maker may not
// (a link planted in a directory the BBS's user may write, leading to a
// file of root's), so it is refused.
bool MayFollowLink(uint32_t linkOwner, uint32_t writer, uint32_t targetOwner);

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

// A file made under a fresh name beside the one it is to replace.
struct TemporaryFile {
  std::unique_ptr<File> file;  // open for reading and writing
  std::string path;
  // False when the owner or the group it was to take could not be given.
  bool attributesKept = true;
};

// Every way a file system lets the programs change a file goes through the
// same rules, so that nobody who may write a directory can make a program
// write elsewhere (a link planted at a name the program is about to write)
// or leave a file its readers cannot open:
//  - a name written to (Open for anything but Access::kRead, CreateNew,
//    CreateTemporary, Rename, Remove, MakeDirectory, FollowLinks) has its
//    symbolic links followed only where MayFollowLink allows it, in its
//    directories and at its end; any other link is refused (75) and
//    nothing is written. Rename, Remove, CreateNew and CreateTemporary act
//    on the name itself and never follow a link at its end.
//  - a file is only ever created exclusively (it did not exist, and no
//    link stood in its place) and at once given NewFileAttributes for its
//    directory; a directory takes NewDirectoryAttributes.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Throws RunTimeError: 53 missing file, 76 missing directory, 70 lock
  // refused, 75 access denied (a link that may not be followed included),
  // 64 bad name. Reading follows every link; writing follows as above and
  // creates a missing file as above.
  virtual std::unique_ptr<File> Open(const std::string& path, Access access, Share share) = 0;
  virtual bool Exists(const std::string& path) = 0;
  virtual bool IsDirectory(const std::string& path) = 0;
  // Replaces `to` atomically when it exists (a link at `to` is replaced,
  // never followed).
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
  // The name of the file a program writing to `path` writes: its symbolic
  // links followed (the target need not exist yet). Throws 75 for a link
  // that may not be followed, 64 for a loop of links.
  virtual std::string FollowLinks(const std::string& path) = 0;
  // The attributes of the file `path` stands for; nothing when there is no
  // such file.
  virtual std::optional<FileAttributes> Attributes(const std::string& path) = 0;
  // When the content of the file `path` stands for last changed, in
  // nanoseconds since 1970 (in memory, a count that grows with every
  // change); nothing when there is no such file or it cannot be told.
  virtual std::optional<int64_t> ModifiedTime(const std::string& path) {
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
  // Makes an empty file under a fresh name that nobody can guess, in the
  // directory of `beside`, to be renamed over `beside` once written. It
  // takes the attributes of the regular file `beside` names, or a new
  // file's where there is none. The file is the caller's to rename or
  // remove; the file system removes such files only once they are long
  // abandoned (a program killed while it wrote one).
  virtual TemporaryFile CreateTemporary(const std::string& beside) = 0;
  // The absolute name of the current directory, for names another program
  // reads (binkd's attach lists); "." where there is none (in memory).
  virtual std::string CurrentDirectory() { return "."; }
};

// Whole-file helpers built on FileSystem.
// The whole content of a file (53 when missing).
std::string ReadWholeFile(FileSystem& fs, const std::string& path, Share share);
// Writes a whole file of the program's own through a temporary file beside
// it (CreateTemporary) and a rename, so a reader or a crash never sees it
// half written. A link is followed as FileSystem allows and the file behind
// it replaced; the replaced file's permission bits, and its owner and group
// where the writer may give them, pass to the new one, and a new file takes
// its directory's.
void ReplaceWholeFile(FileSystem& fs, const std::string& path, std::string_view content);
// The same for a content too large to hold in memory: `write` fills the
// temporary file it is given (the file's length is what it leaves there),
// and a failure it throws leaves `path` as it was.
using ContentWriter = std::function<void(File& file)>;
void ReplaceWholeFileWith(FileSystem& fs, const std::string& path, const ContentWriter& write);
// Writes a whole file that the sysop may have placed (a bulletin, the
// configuration, the node table): a link is followed as FileSystem allows
// and the file behind it written; an existing file keeps its owner, group,
// permission bits and hard links. It is replaced through a temporary file
// where that keeps all of these; otherwise (a directory that lets no
// temporary file be made, an owner the writer cannot give, a file with more
// than one name, a device such as /dev/null) it is written in place under
// an exclusive lock. A new file is created as ReplaceWholeFile creates it.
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
