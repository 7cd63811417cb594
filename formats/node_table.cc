#include "formats/node_table.h"

#include <memory>
#include <stdexcept>

#include "platform/coding.h"
#include "platform/files.h"
#include "platform/run_time_error.h"

namespace {

constexpr size_t kAddressOffset = 0, kAddressWidth = 4;
constexpr size_t kIrqOffset = 4, kIrqWidth = 2;
constexpr size_t kDirOffset = 6, kDirWidth = 40;

}  // namespace

std::string EncodeNodeEntry(const NodeEntry& entry) {
  std::string record(kNodeEntrySize, ' ');
  platform::PutText(record, kAddressOffset, kAddressWidth, entry.PortAddress);
  platform::PutText(record, kIrqOffset, kIrqWidth, entry.PortIrq);
  platform::PutText(record, kDirOffset, kDirWidth, entry.DropFileDir);
  return record;
}

NodeEntry DecodeNodeEntry(std::string_view record) {
  if (record.size() < kNodeEntrySize) return BlankNodeEntry();
  NodeEntry entry;
  entry.PortAddress = platform::GetText(record, kAddressOffset, kAddressWidth);
  entry.PortIrq = platform::GetText(record, kIrqOffset, kIrqWidth);
  entry.DropFileDir = platform::GetText(record, kDirOffset, kDirWidth);
  return entry;
}

NodeEntry BlankNodeEntry() {
  return NodeEntry{std::string(kAddressWidth, ' '), std::string(kIrqWidth, ' '), std::string(kDirWidth, ' ')};
}

NodeEntry DefaultNodeEntry(int node) {
  // The four standard PC serial ports for the first four nodes.
  static const char* const kAddresses[4] = {"03F8", "02F8", "03E8", "02E8"};
  static const char* const kIrqs[4] = {"4 ", "3 ", "4 ", "3 "};
  NodeEntry entry;
  bool standard = node >= 1 && node <= 4;
  entry.PortAddress = standard ? kAddresses[node - 1] : "0000";
  entry.PortIrq = standard ? kIrqs[node - 1] : "0 ";
  entry.DropFileDir = std::string(kDirWidth, ' ');
  return entry;
}

std::string NewNodeTableBytes() {
  std::string table;
  table.reserve(kNodeEntrySize * kNodeTableRecords);
  for (int node = 1; node <= kNodeTableRecords; ++node) table += EncodeNodeEntry(DefaultNodeEntry(node));
  return table;
}

bool IsTableNode(int node) { return node >= 1 && node <= kNodeTableRecords; }

NodeEntry ReadNodeEntry(platform::FileSystem& files, const std::string& path, int node, platform::Share share) {
  if (!IsTableNode(node)) return BlankNodeEntry();
  std::unique_ptr<platform::File> file;
  try {
    file = files.Open(path, platform::Access::kRead, share);
  } catch (const platform::RunTimeError& e) {
    // No table in a directory that exists: the node simply has no record.
    if (e.number() == platform::kFileNotFound) return BlankNodeEntry();
    throw;
  }
  return DecodeNodeEntry(platform::ReadRecord(*file, static_cast<uint64_t>(node), kNodeEntrySize));
}

void WriteNodeEntry(platform::FileSystem& files, const std::string& path, int node, const NodeEntry& entry,
                    platform::Share share) {
  if (!IsTableNode(node)) throw std::out_of_range("node number outside the node table");
  std::unique_ptr<platform::File> file = files.Open(path, platform::Access::kReadWrite, share);
  uint64_t count = platform::RecordCount(*file, kNodeEntrySize);
  // Never leave a hole of zero bytes before the record.
  for (uint64_t n = count + 1; n < static_cast<uint64_t>(node); ++n) {
    platform::WriteRecord(*file, n, EncodeNodeEntry(DefaultNodeEntry(static_cast<int>(n))));
  }
  platform::WriteRecord(*file, static_cast<uint64_t>(node), EncodeNodeEntry(entry));
}

void CreateNodeTable(platform::FileSystem& files, const std::string& path) {
  platform::ReplaceSysopFile(files, path, NewNodeTableBytes());
}
