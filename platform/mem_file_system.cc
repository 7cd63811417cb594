#include "platform/mem_file_system.h"

#include <errno.h>

#include <algorithm>

#include "platform/run_time_error.h"

namespace platform {

class MemFile : public File {
 public:
  MemFile(MemFileSystem& fs, std::shared_ptr<MemFileSystem::Node> node, std::string path, Access access, Share share)
      : fs_(fs), node_(std::move(node)), path_(std::move(path)), access_(access), share_(share) {
    ++node_->open;
    if (share_ == Share::kExclusive) ++node_->exclusive;
  }
  ~MemFile() override {
    --node_->open;
    if (share_ == Share::kExclusive) --node_->exclusive;
  }

  uint64_t Size() override {
    CheckLock();
    return node_->data.size();
  }

  std::string ReadAt(uint64_t offset, size_t n) override {
    if (access_ != Access::kRead && access_ != Access::kReadWrite) throw RunTimeError(kAccessDenied, path_ + ": not open for reading");
    CheckLock();
    if (node_->read_errno != 0) throw SystemError(node_->read_errno, ObjectKind::kFile, path_ + ": read");
    const std::string& data = node_->data;
    if (offset >= data.size()) return std::string();
    return data.substr(static_cast<size_t>(offset), n);
  }

  void WriteAt(uint64_t offset, std::string_view data) override {
    if (access_ != Access::kWrite && access_ != Access::kReadWrite) throw RunTimeError(kAccessDenied, path_ + ": not open for writing");
    CheckLock();
    auto end = static_cast<size_t>(offset) + data.size();
    fs_.CheckRoom(*node_, std::max<uint64_t>(end, node_->data.size()), path_ + ": write");
    if (!fs_.CountWrite()) throw RunTimeError(fs_.fail_number_, path_ + ": write failed");
    node_->modified = ++fs_.clock_;
    std::string& content = node_->data;
    if (content.size() < end) content.resize(end, '\0');
    content.replace(static_cast<size_t>(offset), data.size(), data);
  }

  void Append(std::string_view data) override {
    if (access_ == Access::kRead) throw RunTimeError(kAccessDenied, path_ + ": not open for writing");
    CheckLock();
    fs_.CheckRoom(*node_, node_->data.size() + data.size(), path_ + ": write");
    if (!fs_.CountWrite()) throw RunTimeError(fs_.fail_number_, path_ + ": write failed");
    node_->modified = ++fs_.clock_;
    node_->data.append(data);
  }

  void Truncate(uint64_t size) override {
    if (access_ == Access::kRead) throw RunTimeError(kAccessDenied, path_ + ": not open for writing");
    CheckLock();
    fs_.CheckRoom(*node_, size, path_ + ": truncate");
    if (!fs_.CountWrite()) throw RunTimeError(fs_.fail_number_, path_ + ": write failed");
    node_->modified = ++fs_.clock_;
    node_->data.resize(static_cast<size_t>(size), '\0');
  }

  bool SetAttributes(const FileAttributes& attributes) override {
    bool kept = true;
    FileAttributes given = fs_.Given(attributes, node_->attributes.owner, kept);
    node_->attributes.mode = given.mode;
    node_->attributes.owner = given.owner;
    node_->attributes.group = given.group;
    return kept;
  }

 private:
  // A shared handle's operation is refused while another handle holds the
  // file exclusively.
  void CheckLock() const {
    if (share_ == Share::kShared && node_->exclusive > 0) throw RunTimeError(kSharingRefused, path_ + ": locked by another node");
  }

  MemFileSystem& fs_;
  std::shared_ptr<MemFileSystem::Node> node_;
  std::string path_;  // the name it was opened under, for messages
  Access access_;
  Share share_;
};

// The lexical normal form of a path: no ".", no "..", no doubled or
// trailing "/".
std::string MemFileSystem::Key(const std::string& path) {
  bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  std::string key = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) key += (i ? "/" : "") + parts[i];
  return key;
}

std::string MemFileSystem::Parent(const std::string& key) {
  size_t slash = key.rfind('/');
  if (slash == std::string::npos) return std::string();
  if (slash == 0) return "/";
  return key.substr(0, slash);
}

bool MemFileSystem::DirectoryExists(const std::string& key) const {
  if (key.empty() || key == "." || key == "/") return true;
  if (dirs_.count(key)) return true;
  std::string prefix = key + "/";
  auto implied = [&](const std::string& k) { return k.compare(0, prefix.size(), prefix) == 0; };
  for (const auto& [k, node] : files_)
    if (implied(k)) return true;
  for (const std::string& d : dirs_)
    if (implied(d)) return true;
  return false;
}

std::vector<std::string> MemFileSystem::Children(const std::string& dir) const {
  std::string prefix;
  if (dir == "/") {
    prefix = "/";
  } else if (!dir.empty() && dir != ".") {
    prefix = dir + "/";
  }
  std::set<std::string> names;
  auto add = [&](const std::string& k) {
    if (k.compare(0, prefix.size(), prefix) != 0) return;
    std::string rest = k.substr(prefix.size());
    if (rest.empty() || (prefix.empty() && k[0] == '/')) return;
    names.insert(rest.substr(0, rest.find('/')));
  };
  for (const auto& [k, node] : files_) add(k);
  for (const std::string& d : dirs_) add(d);
  for (const auto& [k, link] : links_) add(k);
  return {names.begin(), names.end()};
}

void MemFileSystem::FailRead(const std::string& path, int err) {
  auto it = files_.find(Key(path));
  if (it != files_.end()) it->second->read_errno = err;
}

uint64_t MemFileSystem::BlocksUsed() const {
  uint64_t blocks = 0;
  for (const auto& [key, node] : files_) blocks += (node->data.size() + block_size_ - 1) / block_size_;
  return blocks;
}

void MemFileSystem::CheckRoom(const Node& node, uint64_t size, const std::string& what) const {
  if (disk_blocks_ == 0) return;
  uint64_t had = (node.data.size() + block_size_ - 1) / block_size_;
  uint64_t needs = (size + block_size_ - 1) / block_size_;
  if (needs > had && BlocksUsed() + (needs - had) > disk_blocks_) throw SystemError(ENOSPC, ObjectKind::kFile, what);
}

bool MemFileSystem::CountWrite() {
  if (fail_countdown_ > 0 && --fail_countdown_ == 0) return false;
  ++writes_;
  return true;
}

std::unique_ptr<File> MemFileSystem::Open(const std::string& path, Access access, Share share) {
  if (Key(path).empty() || path.find('\0') != std::string::npos) throw RunTimeError(kBadFileName, "bad file name");
  std::string key = Resolve(path, access != Access::kRead, true);
  if (dirs_.count(key) || (files_.count(key) == 0 && DirectoryExists(key)))
    throw RunTimeError(kAccessDenied, path + ": is a directory");
  if (!DirectoryExists(Parent(key))) throw RunTimeError(kPathNotFound, path + ": path not found");
  if (auto failing = failing_opens_.find(key); failing != failing_opens_.end()) {
    throw RunTimeError(failing->second, path + ": open refused");
  }
  if (share != Share::kNone) {
    auto held = held_.find(key);
    if (held != held_.end() && held->second > 0) {
      --held->second;
      throw RunTimeError(kSharingRefused, path + ": locked by another node");
    }
  }
  auto it = files_.find(key);
  if (it == files_.end()) {
    if (access == Access::kRead) throw RunTimeError(kFileNotFound, path + ": file not found");
    MakeFile(key, std::string());
    it = files_.find(key);
  } else if (!MayOpen(*it->second, access == Access::kRead || access == Access::kReadWrite, access != Access::kRead)) {
    throw RunTimeError(kAccessDenied, path + ": permission denied");
  }
  std::shared_ptr<Node> node = it->second;
  if (share != Share::kNone && node->exclusive > 0) throw RunTimeError(kSharingRefused, path + ": locked");
  auto file = std::make_unique<MemFile>(*this, node, path, access, share);
  if (access == Access::kWrite) node->data.clear();
  return file;
}

bool MemFileSystem::Exists(const std::string& path) { return FileAt(path) != nullptr; }

bool MemFileSystem::IsDirectory(const std::string& path) {
  try {
    std::string key = Resolve(path, false, true);
    return files_.count(key) == 0 && DirectoryExists(key);
  } catch (const RunTimeError&) {
    return false;
  }
}

void MemFileSystem::Rename(const std::string& from, const std::string& to) {
  std::string source = Resolve(from, true, false), target = Resolve(to, true, false);
  auto it = files_.find(source);
  auto link = links_.find(source);
  if (it == files_.end() && link == links_.end())
    throw RunTimeError(DirectoryExists(Parent(source)) ? kFileNotFound : kPathNotFound, from + ": rename: not found");
  if (!DirectoryExists(Parent(target))) throw RunTimeError(kPathNotFound, to + ": path not found");
  if (target.empty() || (files_.count(target) == 0 && links_.count(target) == 0 && DirectoryExists(target)))
    throw RunTimeError(kAccessDenied, to + ": rename: is a directory");
  if (!CountWrite()) throw RunTimeError(fail_number_, to + ": rename failed");
  if (source == target) return;
  // Whatever stood at the new name, a link included, is replaced.
  files_.erase(target);
  links_.erase(target);
  if (it != files_.end()) {
    std::shared_ptr<Node> node = it->second;
    files_.erase(it);
    files_[target] = std::move(node);
  } else {
    Link moved = link->second;
    links_.erase(link);
    links_[target] = moved;
  }
}

void MemFileSystem::Remove(const std::string& path) {
  std::string key = Resolve(path, true, false);
  if (links_.count(key)) {
    if (!CountWrite()) throw RunTimeError(fail_number_, path + ": remove failed");
    links_.erase(key);
    return;
  }
  auto it = files_.find(key);
  if (it == files_.end()) {
    if (DirectoryExists(key) && !key.empty()) throw RunTimeError(kAccessDenied, path + ": remove: is a directory");
    throw RunTimeError(DirectoryExists(Parent(key)) ? kFileNotFound : kPathNotFound, path + ": remove: not found");
  }
  if (!CountWrite()) throw RunTimeError(fail_number_, path + ": remove failed");
  files_.erase(it);
}

void MemFileSystem::Put(const std::string& path, std::string content) {
  std::string key = Key(path);
  auto it = files_.find(key);
  if (it == files_.end()) {
    auto node = std::make_shared<Node>();
    node->data = std::move(content);
    node->modified = ++clock_;
    files_.emplace(key, std::move(node));
  } else {
    it->second->data = std::move(content);
    it->second->modified = ++clock_;
  }
}

std::string MemFileSystem::Get(const std::string& path) const {
  auto it = files_.find(Key(path));
  return it == files_.end() ? std::string() : it->second->data;
}

std::vector<std::string> MemFileSystem::FileNames() const {
  std::vector<std::string> names;
  for (const auto& [k, node] : files_) names.push_back(k);
  return names;
}

int MemFileSystem::OpenCount(const std::string& path) const {
  auto it = files_.find(Key(path));
  return it == files_.end() ? 0 : it->second->open;
}

}  // namespace platform

namespace platform {

std::vector<std::string> MemFileSystem::ListFiles(const std::string& dir) {
  std::string key = Resolve(dir, false, true);
  if (files_.count(key) || !DirectoryExists(key)) throw RunTimeError(kPathNotFound, dir + ": path not found");
  std::vector<std::string> names;
  for (const std::string& child : Children(key)) {
    std::string path = key.empty() ? child : (key == "/" ? "/" + child : key + "/" + child);
    if (files_.count(path)) names.push_back(child);
  }
  return names;
}

std::vector<std::string> MemFileSystem::ListEntries(const std::string& dir) {
  std::string key;
  try {
    key = Resolve(dir, false, true);
  } catch (const RunTimeError&) {
    return {};
  }
  if (files_.count(key) || !DirectoryExists(key)) return {};
  return Children(key);
}

void MemFileSystem::MakeDirectory(const std::string& path) {
  std::string key = Resolve(path, true, false);
  if (key.empty()) throw RunTimeError(kBadFileName, "bad file name");
  if (links_.count(key)) {
    if (IsDirectory(path)) return;
    throw RunTimeError(kAccessDenied, path + ": a link has that name");
  }
  if (files_.count(key)) throw RunTimeError(kAccessDenied, path + ": a file has that name");
  if (!DirectoryExists(Parent(key))) throw RunTimeError(kPathNotFound, path + ": path not found");
  if (DirectoryExists(key)) return;
  if (!CountWrite()) throw RunTimeError(fail_number_, path + ": make directory failed");
  dirs_.insert(key);
  bool kept = true;
  FileAttributes attributes = Given(NewDirectoryAttributes(DirectoryAttributes(Parent(key))), user_.uid, kept);
  dir_attributes_[key] = attributes;
}

bool MemFileSystem::CreateNew(const std::string& path, std::string_view content) {
  std::string key = Resolve(path, true, false);
  if (key.empty()) throw RunTimeError(kBadFileName, "bad file name");
  if (files_.count(key) || links_.count(key) || DirectoryExists(key)) return false;
  if (!DirectoryExists(Parent(key))) throw RunTimeError(kPathNotFound, path + ": path not found");
  if (!CountWrite()) throw RunTimeError(fail_number_, path + ": create failed");
  CheckRoom(Node(), content.size(), path + ": write");
  MakeFile(key, std::string(content));
  return true;
}

TemporaryFile MemFileSystem::CreateTemporary(const std::string& beside) {
  std::string key = Resolve(beside, true, false);
  const std::string dir = Parent(key);
  if (!DirectoryExists(dir)) throw RunTimeError(kPathNotFound, beside + ": path not found");
  const std::string leaf = key.substr(dir.empty() ? 0 : (dir == "/" ? 1 : dir.size() + 1));
  const std::string prefix = (dir.empty() ? "" : (dir == "/" ? "/" : dir + "/")) + "." + leaf + ".";
  // Temporaries of a program that stopped (no handle holds them).
  for (auto it = files_.begin(); it != files_.end();) {
    bool ours = it->first.size() == prefix.size() + 6 && it->first.compare(0, prefix.size(), prefix) == 0;
    it = ours && it->second->open == 0 ? files_.erase(it) : std::next(it);
  }
  std::string name;
  do {
    static const char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    int n = ++temporaries_ * 7919 + 104729;
    name = prefix;
    for (int i = 0; i < 6; ++i, n /= 36) name += kLetters[n % 36];
  } while (files_.count(name) || links_.count(name));
  TemporaryFile temp;
  temp.path = name;
  auto node = std::make_shared<Node>();
  node->modified = ++clock_;
  auto replaced = files_.find(key);
  bool kept = true;
  node->attributes = replaced != files_.end() ? Given(replaced->second->attributes, user_.uid, kept)
                                              : Given(NewFileAttributesFor(key), user_.uid, kept);
  temp.attributesKept = kept;
  files_.emplace(name, node);
  temp.file = std::make_unique<MemFile>(*this, node, name, Access::kReadWrite, Share::kNone);
  return temp;
}

std::string MemFileSystem::FollowLinks(const std::string& path) { return Resolve(path, true, true); }

const MemFileSystem::Node* MemFileSystem::FileAt(const std::string& path) const {
  try {
    auto it = files_.find(Resolve(path, false, true));
    return it == files_.end() ? nullptr : it->second.get();
  } catch (const RunTimeError&) {
    return nullptr;
  }
}

std::optional<FileAttributes> MemFileSystem::Attributes(const std::string& path) {
  const Node* node = FileAt(path);
  if (node == nullptr) return std::nullopt;
  return node->attributes;
}

std::optional<int64_t> MemFileSystem::ModifiedTime(const std::string& path) {
  const Node* node = FileAt(path);
  if (node == nullptr) return std::nullopt;
  return node->modified;
}

void MemFileSystem::SetModifiedTime(const std::string& path, int64_t modified) {
  auto it = files_.find(Key(path));
  if (it != files_.end()) it->second->modified = modified;
}

void MemFileSystem::AddLink(const std::string& path, const std::string& target, uint32_t owner) {
  links_[Key(path)] = Link{target, owner};
}

std::optional<FileAttributes> MemFileSystem::AttributesOf(const std::string& path) const {
  std::string key = Key(path);
  auto it = files_.find(key);
  if (it != files_.end()) return it->second->attributes;
  if (DirectoryExists(key)) return DirectoryAttributes(key);
  return std::nullopt;
}

void MemFileSystem::SetAttributesOf(const std::string& path, uint32_t mode, uint32_t owner, uint32_t group) {
  std::string key = Key(path);
  auto it = files_.find(key);
  if (it != files_.end()) {
    it->second->attributes.mode = mode;
    it->second->attributes.owner = owner;
    it->second->attributes.group = group;
    return;
  }
  if (!key.empty()) dirs_.insert(key);
  FileAttributes attributes{mode, owner, group, 1, false};
  dir_attributes_[key] = attributes;
}

std::string MemFileSystem::Resolve(const std::string& path, bool writing, bool followLeaf) const {
  int hops = 0;
  return Resolve(path, writing, followLeaf, hops);
}

std::string MemFileSystem::Resolve(const std::string& path, bool writing, bool followLeaf, int& hops) const {
  std::string key = Key(path);
  if (links_.empty()) return key;
  for (;;) {
    const bool absolute = !key.empty() && key[0] == '/';
    std::vector<std::string> parts;
    for (size_t at = absolute ? 1 : 0; at <= key.size() && !key.empty();) {
      size_t slash = key.find('/', at);
      if (slash == std::string::npos) slash = key.size();
      if (slash > at) parts.push_back(key.substr(at, slash - at));
      at = slash + 1;
    }
    std::string prefix = absolute ? "/" : "";
    bool followed = false;
    for (size_t i = 0; i < parts.size(); ++i) {
      prefix += (i == 0 || prefix == "/" ? "" : "/") + parts[i];
      if (i + 1 == parts.size() && !followLeaf) break;
      auto link = links_.find(prefix);
      if (link == links_.end()) continue;
      if (++hops > 40) throw RunTimeError(kBadFileName, path + ": too many symbolic links");
      const std::string& text = link->second.target;
      std::string parent = Parent(prefix);
      std::string target = text[0] == '/' || parent.empty() ? text : (parent == "/" ? "/" + text : parent + "/" + text);
      if (writing) {
        std::string behind = Resolve(target, true, true, hops);
        auto file = files_.find(behind);
        uint32_t owner = file != files_.end() ? file->second->attributes.owner
                                              : DirectoryAttributes(DirectoryExists(behind) ? behind : Parent(behind)).owner;
        if (!MayFollowLink(link->second.owner, user_.uid, owner)) {
          throw RunTimeError(kAccessDenied, prefix + ": a symbolic link of user " + std::to_string(link->second.owner) +
                                                " to " + text + ", which is user " + std::to_string(owner) +
                                                "'s: not followed");
        }
      }
      std::string rest;
      for (size_t j = i + 1; j < parts.size(); ++j) rest += "/" + parts[j];
      key = Key(target + rest);
      followed = true;
      break;
    }
    if (!followed) return key;
  }
}

FileAttributes MemFileSystem::DirectoryAttributes(const std::string& key) const {
  auto it = dir_attributes_.find(key);
  if (it != dir_attributes_.end()) return it->second;
  return FileAttributes{0755, 0, 0, 1, false};
}

FileAttributes MemFileSystem::NewFileAttributesFor(const std::string& key) const {
  const std::string dir = Parent(key);
  std::vector<DirectoryFile> files;
  for (const std::string& child : Children(dir)) {
    std::string path = dir.empty() ? child : (dir == "/" ? "/" + child : dir + "/" + child);
    auto it = files_.find(path);
    if (it == files_.end()) continue;
    files.push_back(DirectoryFile{child, it->second->attributes, it->second->modified});
  }
  const std::string leaf = key.substr(dir.empty() ? 0 : (dir == "/" ? 1 : dir.size() + 1));
  return NewFileAttributes(leaf, DirectoryAttributes(dir), files, user_.umask);
}

FileAttributes MemFileSystem::Given(const FileAttributes& wanted, uint32_t owner, bool& kept) const {
  FileAttributes given = wanted;
  if (user_.uid == 0) return given;
  // Only root gives a file away; others may pick their own group only.
  if (given.owner != owner) {
    given.owner = owner;
    kept = false;
  }
  if (given.group != user_.gid) {
    given.group = user_.gid;
    kept = false;
  }
  return given;
}

std::shared_ptr<MemFileSystem::Node> MemFileSystem::MakeFile(const std::string& key, std::string content) {
  auto node = std::make_shared<Node>();
  node->data = std::move(content);
  node->modified = ++clock_;
  bool kept = true;
  node->attributes = Given(NewFileAttributesFor(key), user_.uid, kept);
  files_[key] = node;
  return node;
}

bool MemFileSystem::MayOpen(const Node& node, bool read, bool write) const {
  if (user_.uid == 0) return true;
  const uint32_t mode = node.attributes.mode;
  uint32_t bits = node.attributes.owner == user_.uid ? (mode >> 6) : node.attributes.group == user_.gid ? (mode >> 3) : mode;
  return (!read || (bits & 4)) && (!write || (bits & 2));
}

}  // namespace platform
