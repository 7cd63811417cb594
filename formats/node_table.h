// DOORINFO.DAT: the node table, 46-byte records, one per node.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {
class FileSystem;
enum class Share;
}  // namespace platform

struct NodeEntry {
  std::string PortAddress;  // 4 hexadecimal digits, e.g. "03F8"
  std::string PortIrq;      // 2 characters, decimal, e.g. "4 "
  std::string DropFileDir;  // 40 characters, blank-padded
};

constexpr size_t kNodeEntrySize = 46;
constexpr int kNodeTableRecords = 250;
// The file's name, after the directory of configuration line 11.
constexpr const char* kNodeTableFileName = "DOORINFO.DAT";

// Field by field, each text blank-padded (or cut) to its width.
std::string EncodeNodeEntry(const NodeEntry& entry);
// The fields as they stand on disk, padding included. A record shorter than
// 46 bytes gives the blank entry.
NodeEntry DecodeNodeEntry(std::string_view record);
// Every field blanks: what the door takes for a node the table has no
// record for.
NodeEntry BlankNodeEntry();
// The record a new table holds for node n (1 to 250).
NodeEntry DefaultNodeEntry(int node);
// A new table: 250 default records.
std::string NewNodeTableBytes();

// True for the node numbers the table has records for, 1 to 250.
bool IsTableNode(int node);

// Record `node` of the table at `path`. A missing file, a node outside 1 to
// 250 or a record beyond the end of the file gives the blank entry; other
// failures (a missing directory, a refused lock) throw
// platform::RunTimeError.
NodeEntry ReadNodeEntry(platform::FileSystem& files, const std::string& path, int node, platform::Share share);
// Writes record `node` (1 to 250; others throw std::out_of_range). A table
// shorter than that is first filled up with default records.
void WriteNodeEntry(platform::FileSystem& files, const std::string& path, int node, const NodeEntry& entry,
                    platform::Share share);
// Creates (or replaces) the table with 250 default records, written whole;
// a file the sysop placed keeps its links, owner, group and permission bits.
void CreateNodeTable(platform::FileSystem& files, const std::string& path);
