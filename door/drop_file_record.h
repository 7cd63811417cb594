// The record of the drop file a node's last visit took its caller from, so
// that no visit takes its caller from a drop file the host did not write
// for it.
//
// A host that writes its drop files somewhere else than where the door
// looks (a set-up changed on one side only, a node directory that still
// holds an old file) leaves the door an old drop file, and its caller would
// play as the caller that file names. The door keeps, for each node, the
// file <game>.N<node> (QUINTARA.N1 to QUINTARA.N250) in the game directory,
// a text of three lines ended by CR LF:
//   1. the path of the drop file as the door read it;
//   2. the drop file's time of change (nanoseconds since 1970);
//   3. a 64-bit FNV-1a hash of its lines, in 16 hexadecimal digits.
// It is written when a visit takes its caller from the drop file, and again
// when that visit ends: the record's own time of change then says when the
// node's last visit ended.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class FileSystem;
}

// A drop file as the record keeps it.
struct DropFileStamp {
  std::string path;
  int64_t modified = 0;
  uint64_t hash = 0;
};

// <game>.N<node>, "QUINTARA.N7" for node 7.
std::string DropRecordFileName(std::string_view game, int node);
std::string EncodeDropRecord(const DropFileStamp& stamp);
// Nothing for a text that is no record (cut short, a number that is none).
std::optional<DropFileStamp> DecodeDropRecord(std::string_view text);
// The hash of a drop file's lines, each counted with its end.
uint64_t DropFileHash(const std::vector<std::string>& lines);

enum class DropFileAge {
  kFresh,               // written for this visit, as far as the record tells
  kReadBefore,          // the very file (same lines, same time) the last visit read
  kOlderThanLastVisit,  // changed before the node's last visit ended
};

// How a drop file stands to the node's record `last` (none: the node has
// had no visit that took a drop file) and the time the record was last
// written, which is when that visit ended (or began, when it never came to
// its end).
DropFileAge JudgeDropFile(const DropFileStamp& file, const std::optional<DropFileStamp>& last,
                          std::optional<int64_t> lastVisitEnded);

// The door's use of the record for the drop file at `path` with `lines`, in
// the game directory of `files`: the age of the drop file to node `node`'s
// record. A record that cannot be read counts as none.
DropFileAge AgeOfDropFile(platform::FileSystem& files, std::string_view game, int node, const std::string& path,
                          const std::vector<std::string>& lines);
// Records the drop file as taken by this visit on node `node`; the record is
// written again when the visit ends (MarkVisitEnded). Empty, or what went
// wrong when the record could not be written (the visit goes on: the next
// one is then judged by an older record, or none).
std::string RecordDropFileTaken(platform::FileSystem& files, std::string_view game, int node,
                                const std::string& path, const std::vector<std::string>& lines);
// At the end of a visit that took its caller from a drop file: the record
// written again, its time of change now the visit's end. Never fails: a
// record that cannot be written is left as it was.
void MarkVisitEnded(platform::FileSystem& files);
