#include "web/web_site.h"

#include <memory>
#include <optional>

#include "formats/config_file.h"
#include "formats/file_names.h"
#include "formats/share_mode.h"
#include "net/net_spool.h"
#include "net/net_standings.h"
#include "net/packet.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/run_time_error.h"
#include "web/html_text.h"
#include "web/league_snapshot.h"
#include "web/web_pages.h"

namespace {

using platform::Access;
using platform::FileSystem;
using platform::RunTimeError;
using platform::Share;

std::string PagePath(const std::string& dir, std::string_view name) {
  return (dir.empty() || dir.back() == '/' ? dir : dir + "/") + std::string(name);
}

std::string Bytes(size_t n) { return GroupedNumber(static_cast<int64_t>(n)) + " bytes"; }

// The network standings this board holds: nothing when it holds none;
// `error` says why a table it holds is not shown.
std::optional<NetStandings> ReadNetTable(FileSystem& files, platform::Waiter& waiter, Share share,
                                         std::string& error) {
  if (!files.Exists(kNetStandingsFileName)) return std::nullopt;
  std::string text;
  try {
    text = NetRetried(waiter, [&] {
      std::unique_ptr<platform::File> file = files.Open(kNetStandingsFileName, Access::kRead, share);
      return file->ReadAt(0, kMaxStandingsPayload + 1);
    });
  } catch (const RunTimeError& e) {
    error = kNetStandingsFileName + " cannot be read: " + e.what();
    return std::nullopt;
  }
  std::string why;
  std::optional<NetStandings> table = DecodeStandings(text, why);
  if (!table) error = kNetStandingsFileName + " does not read as the network standings: " + why;
  return table;
}

}  // namespace

WebSiteReport WriteWebSite(FileSystem& files, platform::Clock& clock, platform::Waiter& waiter,
                           const WebSiteOptions& options) {
  WebSiteReport report;
  const std::string configPath = ConfigFileName(kGameFileName);
  DoorConfig config;
  try {
    if (!files.Exists(configPath)) {
      report.error = "no " + configPath + " here: run in the game directory (or name it with --dir)";
      return report;
    }
    config = DoorConfigFromText(platform::ReadWholeFile(files, configPath, Share::kNone));
  } catch (const RunTimeError& e) {
    report.error = configPath + " cannot be read: " + e.what();
    return report;
  }
  if (files.Exists(PagePath(options.outDir, configPath))) {
    // The web server would serve the league's files beside the pages.
    report.error = options.outDir + " holds a " + configPath +
                   ": the pages never go into a game directory, whose files the web server would serve with them";
    return report;
  }
  const Share share = SharedMode(config.MultiNode == "Y");
  const platform::ClockReading now = platform::ReadClock(clock);

  std::string why;
  std::optional<LeagueSnapshot> league = ReadLeagueSnapshot(files, waiter, share, now.date, options.top, why);
  if (!league) {
    report.error = why + "; the pages stay as they were";
    return report;
  }
  std::string netError;
  std::optional<NetStandings> table = ReadNetTable(files, waiter, share, netError);

  SiteFacts site;
  site.bbsName = config.BbsName;
  site.written = now.date + " " + platform::TimeText(now.seconds);
  site.networkPage = table.has_value();
  const std::string standingsPath = PagePath(options.outDir, kStandingsPageName);
  const std::string networkPath = PagePath(options.outDir, kNetworkPageName);
  try {
    if (!files.IsDirectory(options.outDir)) files.MakeDirectory(options.outDir);
    const std::string standings = StandingsPage(*league, site, options.racers);
    platform::ReplaceWholeFile(files, standingsPath, standings);
    report.lines.push_back(standingsPath + ": " + MonthTitle(league->month) + ", " +
                           GroupedNumber(static_cast<int64_t>(league->top.size())) + " of " +
                           GroupedNumber(static_cast<int64_t>(league->players)) + " players, " +
                           Bytes(standings.size()));
    if (table) {
      const std::string network = NetworkPage(*table, site, options.top);
      platform::ReplaceWholeFile(files, networkPath, network);
      report.lines.push_back(networkPath + ": " + MonthTitle(table->month) + ", " +
                             GroupedNumber(static_cast<int64_t>(std::min(options.top, table->rows.size()))) +
                             " of " + GroupedNumber(static_cast<int64_t>(table->rows.size())) + " players, " +
                             Bytes(network.size()));
    } else if (netError.empty() && files.Exists(networkPath) &&
               platform::ReadWholeFile(files, networkPath, Share::kNone).find(kGeneratorMark) != std::string::npos) {
      // A network page of an earlier run, for standings this board holds no
      // more: it would show an old table as if it were current.
      files.Remove(networkPath);
      report.lines.push_back(networkPath + ": removed (no network standings here)");
    }
  } catch (const RunTimeError& e) {
    report.error = "the pages cannot be written in " + options.outDir + ": " + e.what();
    return report;
  }
  if (!netError.empty()) {
    report.error = netError + "; " + networkPath + " stays as it was";
    return report;
  }
  report.ok = true;
  return report;
}
