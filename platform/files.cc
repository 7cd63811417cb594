#include "platform/files.h"

#include <cctype>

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

std::string Stem(const std::string& name) {
  std::string stem = name.substr(0, name.find('.'));
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return stem;
}

bool IsDataFile(const DirectoryFile& file) {
  return file.attributes.regular && !file.name.empty() && file.name[0] != '.' && (file.attributes.mode & 0111) == 0;
}

}  // namespace

FileAttributes NewFileAttributes(const std::string& name, const FileAttributes& directory,
                                 const std::vector<DirectoryFile>& files, uint32_t umask) {
  const std::string stem = Stem(name);
  const DirectoryFile* like = nullptr;
  auto better = [&](const DirectoryFile& f) {
    if (!like) return true;
    // A file of the directory's owner comes first, so that a file another
    // user (root, say) happened to write there last never decides for the
    // directory's own files.
    bool owners = f.attributes.owner == directory.owner, likeOwners = like->attributes.owner == directory.owner;
    if (owners != likeOwners) return owners;
    bool kin = Stem(f.name) == stem, likeKin = Stem(like->name) == stem;
    if (kin != likeKin) return kin;
    if (f.modified != like->modified) return f.modified > like->modified;
    return f.name < like->name;
  };
  for (const DirectoryFile& f : files) {
    if (f.name != name && IsDataFile(f) && better(f)) like = &f;
  }
  FileAttributes attributes;
  if (like) {
    attributes.owner = like->attributes.owner;
    attributes.group = like->attributes.group;
    attributes.mode = (like->attributes.mode & 0666) | 0600;
  } else {
    attributes.owner = directory.owner;
    attributes.group = directory.group;
    attributes.mode = 0666 & ~umask;
  }
  return attributes;
}

bool SameStem(const std::string& a, const std::string& b) { return Stem(a) == Stem(b); }

bool IsKinOf(const DirectoryFile& file, const std::string& name) {
  return file.name != name && IsDataFile(file) && SameStem(file.name, name);
}

FileAttributes NewDirectoryAttributes(const FileAttributes& parent) {
  FileAttributes attributes;
  attributes.owner = parent.owner;
  attributes.group = parent.group;
  attributes.mode = parent.mode & 02777;
  attributes.regular = false;
  return attributes;
}

bool MayFollowLink(uint32_t linkOwner, uint32_t writer, uint32_t targetOwner) {
  return linkOwner == 0 || linkOwner == writer || linkOwner == targetOwner;
}

namespace {

// The writer of a content held whole in memory.
ContentWriter WholeContent(std::string_view content) {
  return [content](File& file) {
    if (!content.empty()) file.WriteAt(0, content);
  };
}

// Has `write` fill a temporary file beside `path` (which takes `path`'s
// attributes, or a new file's) and renames it over `path`. With
// `ownerRequired`, a temporary that could not be given the owner and group
// is dropped and false returned, `path` untouched.
bool ReplaceThroughTemporary(FileSystem& fs, const std::string& path, const ContentWriter& write, bool ownerRequired) {
  TemporaryFile temp = fs.CreateTemporary(path);
  try {
    if (!temp.attributesKept && ownerRequired) {
      temp.file.reset();
      fs.Remove(temp.path);
      return false;
    }
    write(*temp.file);
    temp.file->Sync();
    fs.Rename(temp.path, path);
    temp.file.reset();
    return true;
  } catch (const RunTimeError&) {
    // Leave no half-written temporary behind.
    temp.file.reset();
    try {
      fs.Remove(temp.path);
    } catch (const RunTimeError&) {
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
  ReplaceThroughTemporary(fs, fs.FollowLinks(path), WholeContent(content), false);
}

void ReplaceWholeFileWith(FileSystem& fs, const std::string& path, const ContentWriter& write) {
  ReplaceThroughTemporary(fs, fs.FollowLinks(path), write, false);
}

void ReplaceSysopFile(FileSystem& fs, const std::string& path, std::string_view content) {
  const std::string real = fs.FollowLinks(path);
  const std::optional<FileAttributes> attributes = fs.Attributes(real);
  if (!attributes) {
    ReplaceThroughTemporary(fs, real, WholeContent(content), false);
    return;
  }
  // A rename would leave the file's other names on the old content, or put
  // a plain file in a device's place.
  if (attributes->links > 1 || !attributes->regular) {
    RewriteInPlace(fs, real, content, attributes->regular);
    return;
  }
  try {
    if (ReplaceThroughTemporary(fs, real, WholeContent(content), true)) return;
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
    ReplaceThroughTemporary(fs, real, WholeContent(content), false);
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
