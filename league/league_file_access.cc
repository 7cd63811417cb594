/*
 * Wraps the file system calls for league files in Guarded, so file errors are dealt with in one
 * place. OpenLeagueReader treats a missing file as a normal result and returns null, which
 * ReadChampsFile passes on as false.
 */
#include "league/league_file_access.h"

#include "door/door_session.h"
#include "formats/champ_file.h"
#include "league/league_file_names.h"
#include "platform/env.h"
#include "platform/run_time_error.h"

using platform::Access;
using platform::File;
using platform::Share;

std::unique_ptr<File> OpenLeagueFile(const std::string& path, Access access, Share share) {
  return Guarded([&] { return platform::env().files->Open(path, access, share); });
}

void CloseLeagueFile(std::unique_ptr<File>& file) { file.reset(); }

bool LeagueFileExists(const std::string& path) {
  return Guarded([&] { return platform::env().files->Exists(path); });
}

void RemoveLeagueFile(const std::string& path) {
  Guarded([&] {
    if (platform::env().files->Exists(path)) platform::env().files->Remove(path);
  });
}

std::unique_ptr<File> OpenLeagueReader(const std::string& path) {
  if (!LeagueFileExists(path)) return nullptr;
  return Guarded([&]() -> std::unique_ptr<File> {
    try {
      return platform::env().files->Open(path, Access::kRead, SharedMode());
    } catch (const platform::RunTimeError& e) {
      // Removed by another node between the test and the open.
      if (e.number() == platform::kFileNotFound) return nullptr;
      // Errors other than a missing file go on to Guarded, so a null result always means that the
      // file was not there.
      throw;
    }
  });
}

bool ReadChampsFile(ChampRec& champs) {
  std::unique_ptr<File> file = OpenLeagueReader(ChampFileName());
  if (!file) return false;
  std::string bytes = Guarded([&] { return platform::ReadRecord(*file, 1, kChampRecSize); });
  CloseLeagueFile(file);
  // A record cut short is refused before decoding, so champs is either replaced as a whole or left
  // untouched.
  if (bytes.size() != kChampRecSize) return false;
  champs = DecodeChamps(bytes);
  return true;
}
