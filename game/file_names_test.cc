// Every file the door and its companions use, named through the helper of
// its format, against the name the files on a board carry today: a changed
// extension or game name would leave a sysop's league behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "door/door_session.h"
#include "formats/champ_file.h"
#include "formats/config_file.h"
#include "formats/file_names.h"
#include "formats/hands_record.h"
#include "formats/online_file.h"
#include "formats/player_file.h"
#include "formats/screen_library.h"
#include "formats/summary_file.h"
#include "game/main_flow.h"
#include "league/league_file_names.h"
#include "net/league_reader.h"
#include "net/net_settings.h"
#include "net/net_standings.h"
#include "platform/program_state.h"

namespace {

TEST(FileNames, EveryFileKeepsTheNameItsDataIsStoredUnder) {
  platform::ResetProgramState();
  // The door's session names its files after the game it plays; the
  // companion programs and the network's tools after kGameFileName.
  SetGameIdentity();
  const std::string door = Session.GameFileName;
  const std::string_view fixed = kGameFileName;
  struct Case {
    const char* file;
    std::function<std::string()> built;
    const char* stored;
  } cases[] = {
      {"player file", [&] { return PlayerFileName(door); }, "QUINTARA.DAT"},
      {"player file (league)", [] { return PlayerFileName(); }, "QUINTARA.DAT"},
      {"player file (zv_edit)", [&] { return PlayerFileName(fixed); }, "QUINTARA.DAT"},
      {"player file (zv_net)", [] { return league_path::kPlayers; }, "QUINTARA.DAT"},
      {"player backup (zv_edit)", [&] { return PlayerBackupFileName(fixed); }, "QUINTARA.OLD"},
      {"closing players (league)", [] { return ClosingPlayersFileName(); }, "QUINTARA.CLP"},
      {"closing mark (league)", [] { return ClosingMarkFileName(); }, "QUINTARA.CLM"},
      {"closing mark (zv_net)", [] { return league_path::kClosingMark; }, "QUINTARA.CLM"},
      {"first-run mark (league)", [] { return FirstRunMarkFileName(); }, "QUINTARA.TMP"},
      {"champions (league)", [] { return ChampFileName(); }, "QUINTARA.CHP"},
      {"champions (zv_net)", [] { return league_path::kChamps; }, "QUINTARA.CHP"},
      {"hands (league)", [] { return HandsFileName(); }, "QUINTARA.HND"},
      {"hands (zv_net)", [] { return league_path::kHands; }, "QUINTARA.HND"},
      {"who is online (league)", [] { return OnlineFileName(); }, "QUINTARA.OLN"},
      {"summary (league)", [] { return SummaryFileName(); }, "QUINTARA.RES"},
      {"configuration (door)", [&] { return ConfigFileName(door); }, "QUINTARA.CFG"},
      {"configuration (zv_setup)", [&] { return ConfigFileName(fixed); }, "QUINTARA.CFG"},
      {"log (door)", [&] { return LogFileName(door); }, "QUINTARA.LOG"},
      {"report (door)", [&] { return ReportFileName(door); }, "QUINTARA.ERR"},
      {"screen library (door)", [&] { return ScreenLibraryFileName(door); }, "QUINTARA.SLB"},
      {"screen library (companions)", [&] { return ScreenLibraryFileName(fixed); }, "QUINTARA.SLB"},
      {"colour intro (door)", [&] { return AnsiIntroFileName(door); }, "QUINTARA.ANS"},
      {"plain intro (door)", [&] { return AsciiIntroFileName(door); }, "QUINTARA.ASC"},
      {"network settings", [] { return kNetSettingsFileName; }, "QUINTARA.NET"},
      {"network standings", [] { return kNetStandingsFileName; }, "QUINTARA.NST"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built(), c.stored) << c.file;

  // A league file named before the game has set its name still lands
  // beside the others.
  Session.GameFileName.clear();
  EXPECT_EQ(PlayerFileName(), "QUINTARA.DAT");
  EXPECT_EQ(ChampFileName(), "QUINTARA.CHP");
}

}  // namespace
