// How the league opens, reads and removes its files: under the error
// handler, so a sharing refusal is retried and any other failure ends the
// visit the door's way, with the open modes of single- and multi-node
// operation (door/door_session.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "door/sharing_retry.h"
#include "league/league_state.h"
#include "platform/files.h"

// Opens a league file under the error handler (a refusal is retried).
std::unique_ptr<platform::File> OpenLeagueFile(const std::string& path, platform::Access access,
                                               platform::Share share);
// Closes `file` (the sharing retries of its operations are given back as
// each one goes through: see Guarded).
void CloseLeagueFile(std::unique_ptr<platform::File>& file);
bool LeagueFileExists(const std::string& path);
// Removes the file when it exists.
void RemoveLeagueFile(const std::string& path);

// Opens a league file for reading only, shared in multi-node operation;
// nullptr when it does not exist (a reader never creates a league file).
std::unique_ptr<platform::File> OpenLeagueReader(const std::string& path);
// Reads the champions record into `champs`; false (and `champs` as it was)
// when the file does not exist or holds no whole record.
bool ReadChampsFile(ChampRec& champs);

// Calls visit(recNo, bytes) for records 1 to the record count of `file`, in
// order, reading a block of records at a time; a torn record at the end is
// not visited. visit returns false to stop.
template <class Visit>
void ForEachRecord(platform::File& file, size_t recordSize, Visit&& visit) {
  constexpr size_t kBlockRecords = 2048;
  uint64_t count = Guarded([&] { return platform::RecordCount(file, recordSize); });
  for (uint64_t first = 1; first <= count; first += kBlockRecords) {
    uint64_t n = std::min<uint64_t>(kBlockRecords, count - first + 1);
    std::string block = Guarded([&] { return file.ReadAt((first - 1) * recordSize, n * recordSize); });
    // The file may have shrunk since it was measured: visit what was read.
    uint64_t whole = block.size() / recordSize;
    for (uint64_t i = 0; i < whole; ++i) {
      std::string_view bytes(block.data() + i * recordSize, recordSize);
      if (!visit(first + i, bytes)) return;
    }
    if (whole < n) return;
  }
}
