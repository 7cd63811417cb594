#include "net/outbound.h"

#include "net/net_settings.h"
#include "net/net_text.h"
#include "platform/files.h"
#include "platform/run_time_error.h"
#include "platform/waiter.h"

namespace {

// The busy flag, from taking to giving back; removed on every way out.
class BusyFlag {
 public:
  BusyFlag(platform::FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}
  ~BusyFlag() {
    if (!held_) return;
    try {
      files_.Remove(path_);
    } catch (const platform::RunTimeError&) {
    }
  }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;
  bool Take() { return held_ = files_.CreateNew(path_, "zv_net\n"); }

 private:
  platform::FileSystem& files_;
  std::string path_;
  bool held_ = false;
};

// Makes the outbound's zone and point directories binkd may not have made.
void MakeDirectories(platform::FileSystem& files, const std::string& dir) {
  if (files.IsDirectory(dir)) return;
  size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0) MakeDirectories(files, dir.substr(0, slash));
  files.MakeDirectory(dir);
}

bool Listed(std::string_view list, const std::string& line) {
  bool found = false;
  ForEachNetLine(list, [&](int, std::string_view l) {
    found = l == line;
    return !found;
  });
  return found;
}

}  // namespace

AttachResult AttachFiles(platform::FileSystem& files, platform::Waiter& waiter, const NetSettings& settings,
                         const FtnAddress& to, const std::vector<OutboundFile>& attach, int waitSeconds) {
  MakeDirectories(files, OutboundDirectory(settings.outbound, settings.defaultZone, to));
  BusyFlag busy(files, BusyPath(settings.outbound, settings.defaultZone, to));
  for (int waited = 0; !busy.Take(); ++waited) {
    if (waited >= waitSeconds) return AttachResult::kBusy;
    waiter.Sleep(1.0);
  }
  for (const OutboundFile& file : attach) {
    const size_t slash = file.path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) MakeDirectories(files, file.path.substr(0, slash));
    platform::ReplaceWholeFile(files, file.path, file.content);
  }
  const std::string flo = FloPath(settings.outbound, settings.defaultZone, to);
  std::string list = files.Exists(flo) ? platform::ReadWholeFile(files, flo, platform::Share::kNone) : std::string();
  // A list whose last line has no end gets one first.
  std::string text = !list.empty() && list.back() != '\n' ? "\n" : "";
  bool added = false;
  for (const OutboundFile& file : attach) {
    const std::string line = "^" + file.path;
    if (Listed(list, line) || Listed(text, line)) continue;
    text += line + "\n";
    added = true;
  }
  if (added) {
    std::unique_ptr<platform::File> file = files.Open(flo, platform::Access::kAppend, platform::Share::kNone);
    file->Append(text);
  }
  return AttachResult::kAttached;
}

AttachResult AttachFile(platform::FileSystem& files, platform::Waiter& waiter, const NetSettings& settings,
                        const FtnAddress& to, const std::string& path, const std::string& content, int waitSeconds) {
  return AttachFiles(files, waiter, settings, to, {OutboundFile{path, content}}, waitSeconds);
}
