#include "platform/mem_file_system.h"

#include "platform/run_time_error.h"

namespace platform {

class MemFile : public File {
 public:
  MemFile(MemFileSystem& fs, std::shared_ptr<MemFileSystem::Node> node, Access access, Share share)
      : fs_(fs), node_(std::move(node)), access_(access), share_(share) {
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
    if (access_ != Access::kRead && access_ != Access::kReadWrite) throw RunTimeError(kAccessDenied);
    CheckLock();
    const std::string& data = node_->data;
    if (offset >= data.size()) return std::string();
    return data.substr(static_cast<size_t>(offset), n);
  }

  void WriteAt(uint64_t offset, std::string_view data) override {
    if (access_ != Access::kWrite && access_ != Access::kReadWrite) throw RunTimeError(kAccessDenied);
    CheckLock();
    if (!fs_.CountWrite()) throw RunTimeError(fs_.fail_number_);
    std::string& content = node_->data;
    auto end = static_cast<size_t>(offset) + data.size();
    if (content.size() < end) content.resize(end, '\0');
    content.replace(static_cast<size_t>(offset), data.size(), data);
  }

  void Append(std::string_view data) override {
    if (access_ == Access::kRead) throw RunTimeError(kAccessDenied);
    CheckLock();
    if (!fs_.CountWrite()) throw RunTimeError(fs_.fail_number_);
    node_->data.append(data);
  }

  void Truncate(uint64_t size) override {
    if (access_ == Access::kRead) throw RunTimeError(kAccessDenied);
    CheckLock();
    if (!fs_.CountWrite()) throw RunTimeError(fs_.fail_number_);
    node_->data.resize(static_cast<size_t>(size), '\0');
  }

 private:
  // A shared handle's operation is refused while another handle holds the
  // file exclusively.
  void CheckLock() const {
    if (share_ == Share::kShared && node_->exclusive > 0) throw RunTimeError(kSharingRefused);
  }

  MemFileSystem& fs_;
  std::shared_ptr<MemFileSystem::Node> node_;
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
  return {names.begin(), names.end()};
}

bool MemFileSystem::CountWrite() {
  if (fail_countdown_ > 0 && --fail_countdown_ == 0) return false;
  ++writes_;
  return true;
}

std::unique_ptr<File> MemFileSystem::Open(const std::string& path, Access access, Share share) {
  std::string key = Key(path);
  if (key.empty() || key.find('\0') != std::string::npos) throw RunTimeError(kBadFileName, "bad file name");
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
    it = files_.emplace(key, std::make_shared<Node>()).first;
  }
  std::shared_ptr<Node> node = it->second;
  if (share != Share::kNone && node->exclusive > 0) throw RunTimeError(kSharingRefused, path + ": locked");
  auto file = std::make_unique<MemFile>(*this, node, access, share);
  if (access == Access::kWrite) node->data.clear();
  return file;
}

bool MemFileSystem::Exists(const std::string& path) { return files_.count(Key(path)) != 0; }

bool MemFileSystem::IsDirectory(const std::string& path) {
  std::string key = Key(path);
  return files_.count(key) == 0 && DirectoryExists(key);
}

void MemFileSystem::Rename(const std::string& from, const std::string& to) {
  std::string source = Key(from), target = Key(to);
  auto it = files_.find(source);
  if (it == files_.end()) throw RunTimeError(DirectoryExists(Parent(source)) ? kFileNotFound : kPathNotFound);
  if (!DirectoryExists(Parent(target))) throw RunTimeError(kPathNotFound, to + ": path not found");
  if (target.empty() || (files_.count(target) == 0 && DirectoryExists(target))) throw RunTimeError(kAccessDenied);
  if (!CountWrite()) throw RunTimeError(fail_number_);
  if (source == target) return;
  std::shared_ptr<Node> node = it->second;
  files_.erase(it);
  files_[target] = std::move(node);
}

void MemFileSystem::Remove(const std::string& path) {
  std::string key = Key(path);
  auto it = files_.find(key);
  if (it == files_.end()) {
    if (DirectoryExists(key) && !key.empty()) throw RunTimeError(kAccessDenied);
    throw RunTimeError(DirectoryExists(Parent(key)) ? kFileNotFound : kPathNotFound);
  }
  if (!CountWrite()) throw RunTimeError(fail_number_);
  files_.erase(it);
}

void MemFileSystem::Put(const std::string& path, std::string content) {
  std::string key = Key(path);
  auto it = files_.find(key);
  if (it == files_.end()) {
    files_.emplace(key, std::make_shared<Node>(Node{std::move(content)}));
  } else {
    it->second->data = std::move(content);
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
  std::string key = Key(dir);
  if (files_.count(key) || !DirectoryExists(key)) throw RunTimeError(kPathNotFound, dir + ": path not found");
  std::vector<std::string> names;
  for (const std::string& child : Children(key)) {
    std::string path = key.empty() ? child : (key == "/" ? "/" + child : key + "/" + child);
    if (files_.count(path)) names.push_back(child);
  }
  return names;
}

std::vector<std::string> MemFileSystem::ListEntries(const std::string& dir) {
  std::string key = Key(dir);
  if (files_.count(key) || !DirectoryExists(key)) return {};
  return Children(key);
}

void MemFileSystem::MakeDirectory(const std::string& path) {
  std::string key = Key(path);
  if (key.empty()) throw RunTimeError(kBadFileName, "bad file name");
  if (files_.count(key)) throw RunTimeError(kAccessDenied, path + ": a file has that name");
  if (!DirectoryExists(Parent(key))) throw RunTimeError(kPathNotFound, path + ": path not found");
  if (!CountWrite()) throw RunTimeError(fail_number_, path + ": make directory failed");
  dirs_.insert(key);
}

bool MemFileSystem::CreateNew(const std::string& path, std::string_view content) {
  std::string key = Key(path);
  if (key.empty()) throw RunTimeError(kBadFileName, "bad file name");
  if (files_.count(key) || DirectoryExists(key)) return false;
  if (!DirectoryExists(Parent(key))) throw RunTimeError(kPathNotFound, path + ": path not found");
  if (!CountWrite()) throw RunTimeError(fail_number_, path + ": create failed");
  auto node = std::make_shared<Node>();
  node->data = std::string(content);
  files_.emplace(key, node);
  return true;
}

}  // namespace platform
