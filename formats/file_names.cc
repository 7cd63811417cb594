#include "formats/file_names.h"

#include "formats/champ_file.h"
#include "formats/config_file.h"
#include "formats/hands_record.h"
#include "formats/online_file.h"
#include "formats/player_file.h"
#include "formats/screen_library.h"
#include "formats/summary_file.h"

std::string GameFile(std::string_view game, std::string_view extension) {
  std::string name(game);
  name += extension;
  return name;
}

std::string LogFileName(std::string_view game) { return GameFile(game, kLogExtension); }
std::string ReportFileName(std::string_view game) { return GameFile(game, kReportExtension); }
std::string AnsiIntroFileName(std::string_view game) { return GameFile(game, kAnsiIntroExtension); }
std::string AsciiIntroFileName(std::string_view game) { return GameFile(game, kAsciiIntroExtension); }
std::string ClosingMarkFileName(std::string_view game) { return GameFile(game, kClosingMarkExtension); }
std::string FirstRunMarkFileName(std::string_view game) { return GameFile(game, kFirstRunMarkExtension); }

std::string PlayerFileName(std::string_view game) { return GameFile(game, kPlayerFileExtension); }
std::string ClosingPlayersFileName(std::string_view game) { return GameFile(game, kClosingPlayersExtension); }
std::string PlayerBackupFileName(std::string_view game) { return GameFile(game, kPlayerBackupExtension); }
std::string ChampFileName(std::string_view game) { return GameFile(game, kChampFileExtension); }
std::string HandsFileName(std::string_view game) { return GameFile(game, kHandsFileExtension); }
std::string OnlineFileName(std::string_view game) { return GameFile(game, kOnlineFileExtension); }
std::string SummaryFileName(std::string_view game) { return GameFile(game, kSummaryFileExtension); }
std::string ConfigFileName(std::string_view game) { return GameFile(game, kConfigFileExtension); }
std::string ScreenLibraryFileName(std::string_view game) { return GameFile(game, kScreenLibraryExtension); }
