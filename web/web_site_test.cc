// The site as the tool writes it: the pages whole, from the configuration's
// sharing rule, the network page beside the standings when the board holds
// the network's table, and nothing written when the league cannot be read.
#include "web/web_site.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "net/net_standings.h"
#include "platform/posix_file_system.h"
#include "web/web_fixture.h"
#include "web/html_text.h"
#include "web/web_pages.h"

namespace {

using web_test::Player;

struct Site : web_test::League {
  Site(bool multiNode = false) {
    files.Put("QUINTARA.CFG", web_test::Config("Lantern Cove BBS", multiNode));
    Put({Player("ADA", {{1, 50}}), Player("BEA", {{2, 70}})});
    files.AddDirectory("www");
  }
  WebSiteReport Write(size_t top = 100) {
    WebSiteOptions options;
    options.outDir = "www";
    options.top = top;
    return WriteWebSite(files, clock, waiter, options);
  }
};

std::string NetTable() {
  NetStandings t;
  t.network = "QLEAGUE";
  t.month = {2026, 6};
  t.hub = *ParseFtnAddress("21:1/100");
  t.made = "06-15-2026 11:00:00";
  t.boards = {{*ParseFtnAddress("21:1/100"), "Lantern Cove BBS", 1}};
  t.rows = {{120, 2, 1, *ParseFtnAddress("21:1/100"), "ADA"}};
  return EncodeStandings(t);
}

TEST(WebSite, WritesTheStandingsAndTellsWhatItWrote) {
  Site site;
  WebSiteReport report = site.Write();
  ASSERT_TRUE(report.ok) << report.error;
  const std::string page = site.files.Get("www/index.html");
  EXPECT_NE(page.find("<caption>June 2026: 2 players</caption>"), std::string::npos);
  EXPECT_NE(page.find("<title>Quintarra standings, June 2026 - Lantern Cove BBS</title>"), std::string::npos);
  EXPECT_NE(page.find("Written 06-15-2026 12:00:00 by quintara-web"), std::string::npos);
  ASSERT_EQ(report.lines.size(), 1u);
  EXPECT_EQ(report.lines[0], "www/index.html: June 2026, 2 of 2 players, " + GroupedNumber(static_cast<int64_t>(page.size())) + " bytes");
  EXPECT_FALSE(site.files.Has("www/network.html"));
  // The league's files as they were; only the page and its temporary were
  // written.
  for (const char* name : {"QUINTARA.CFG", "QUINTARA.DAT", "QUINTARA.CHP"}) EXPECT_TRUE(site.files.Has(name));
  EXPECT_EQ(site.files.FileNames(), (std::vector<std::string>{"QUINTARA.CFG", "QUINTARA.CHP", "QUINTARA.DAT", "www/index.html"}));
}

TEST(WebSite, TheNetworkPageComesAndGoesWithTheNetworksTable) {
  Site site;
  site.files.Put("QUINTARA.NST", NetTable());
  ASSERT_TRUE(site.Write().ok);
  EXPECT_NE(site.files.Get("www/network.html").find("<h1>QLEAGUE network standings, June 2026</h1>"), std::string::npos);
  EXPECT_NE(site.files.Get("www/index.html").find("<a href=\"network.html\">"), std::string::npos);

  // The board leaves the network: the page this tool wrote goes, as it
  // would show an old table for a current one.
  site.files.Remove("QUINTARA.NST");
  WebSiteReport report = site.Write();
  ASSERT_TRUE(report.ok) << report.error;
  EXPECT_FALSE(site.files.Has("www/network.html"));
  EXPECT_EQ(site.files.Get("www/index.html").find("network.html"), std::string::npos);
  EXPECT_EQ(report.lines.back(), "www/network.html: removed (no network standings here)");

  // A page of that name that the sysop made stays.
  site.files.Put("www/network.html", "<p>Our network: ask the sysop.</p>");
  ASSERT_TRUE(site.Write().ok);
  EXPECT_EQ(site.files.Get("www/network.html"), "<p>Our network: ask the sysop.</p>");
}

TEST(WebSite, ANetworkTableThatDoesNotReadLeavesItsPageAndSaysSo) {
  Site site;
  site.files.Put("QUINTARA.NST", NetTable());
  ASSERT_TRUE(site.Write().ok);
  const std::string before = site.files.Get("www/network.html");
  site.files.Put("QUINTARA.NST", "QUINTARA NETWORK STANDINGS 1\r\nMonth: June\r\n");
  WebSiteReport report = site.Write();
  EXPECT_FALSE(report.ok);
  EXPECT_NE(report.error.find("QUINTARA.NST does not read as the network standings"), std::string::npos) << report.error;
  EXPECT_EQ(site.files.Get("www/network.html"), before);
  // The standings are written all the same, without the link.
  EXPECT_EQ(site.files.Get("www/index.html").find("network.html"), std::string::npos);
}

TEST(WebSite, NothingIsWrittenWhenTheLeagueCannotBeRead) {
  struct Case {
    const char* what;
    std::function<void(Site&)> make;
    const char* error;
  } cases[] = {
      {"no configuration", [](Site& s) { s.files.Remove("QUINTARA.CFG"); }, "no QUINTARA.CFG here"},
      {"a configuration cut short", [](Site& s) { s.files.Put("QUINTARA.CFG", "Lantern Cove BBS\r\n"); },
       "QUINTARA.CFG cannot be read"},
      {"no league yet", [](Site& s) { s.files.Remove("QUINTARA.CHP"); }, "no league here"},
      {"a month's close that stopped half-way", [](Site& s) { s.files.Put("QUINTARA.CLM", "06-01-2026\r\n"); },
       "QUINTARA.CLM"},
      {"pages asked for in a game directory", [](Site& s) { s.files.Put("www/QUINTARA.CFG", web_test::Config("X", false)); },
       "www holds a QUINTARA.CFG: the pages never go into a game directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Site site;
    site.files.Put("www/index.html", "the page of yesterday");
    c.make(site);
    WebSiteReport report = site.Write();
    EXPECT_FALSE(report.ok);
    EXPECT_NE(report.error.find(c.error), std::string::npos) << report.error;
    EXPECT_EQ(site.files.Get("www/index.html"), "the page of yesterday");
  }
}

TEST(WebSite, TheConfigurationsMultiNodeFlagIsTheSharingRule) {
  for (bool multiNode : {true, false}) {
    SCOPED_TRACE(multiNode);
    Site site(multiNode);
    site.files.HoldLock("QUINTARA.DAT", 3);  // a node appending its new player
    ASSERT_TRUE(site.Write().ok);
    EXPECT_EQ(site.waiter.waits, multiNode ? 3 : 0);
  }
}

TEST(WebSite, TheTopOfTheTableWithTheCountOfAll) {
  Site site;
  std::vector<PlayerRec> players;
  for (int i = 0; i < 250; ++i) players.push_back(Player("P" + std::to_string(i), {{1, 1000 - i}}));
  site.Put(players);
  ASSERT_TRUE(site.Write(20).ok);
  const std::string page = site.files.Get("www/index.html");
  EXPECT_NE(page.find("<caption>June 2026: the top 20 of 250 players</caption>"), std::string::npos);
  EXPECT_EQ(page.find(">P20</th>"), std::string::npos);
  EXPECT_NE(page.find(">P19</th>"), std::string::npos);
}

// On the real file system: a page the sysop made readable to the web
// server only keeps its mode (and its owner) when it is replaced, a new
// directory is made, and no temporary file is left beside the pages.
TEST(WebSite, ARealPageKeepsItsModeAndNoTemporaryStays) {
  char name[] = "/tmp/quintara_web_XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string dir = name;
  platform::PosixFileSystem files;
  platform::FakeClock clock;
  platform::FakeWaiter waiter(clock);
  auto put = [&](const std::string& file, const std::string& bytes) { platform::ReplaceWholeFile(files, dir + "/" + file, bytes); };
  put("QUINTARA.CFG", web_test::Config("Lantern Cove BBS", true));
  put("QUINTARA.CHP", EncodeChamps(Champs(15)));
  put("QUINTARA.DAT", PlayerFile({Player("ADA", {{1, 50}})}));
  const std::string cwd = files.CurrentDirectory();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  WebSiteOptions options;
  options.outDir = dir + "/www";
  WebSiteReport first = WriteWebSite(files, clock, waiter, options);
  ASSERT_TRUE(first.ok) << first.error;
  ASSERT_EQ(chmod((dir + "/www/index.html").c_str(), 0640), 0);
  WebSiteReport second = WriteWebSite(files, clock, waiter, options);
  EXPECT_TRUE(second.ok) << second.error;
  struct stat st {};
  ASSERT_EQ(stat((dir + "/www/index.html").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, getuid());
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(dir + "/www")) entries.push_back(e.path().filename().string());
  EXPECT_EQ(entries, (std::vector<std::string>{"index.html"}));
  EXPECT_NE(ReadWholeFile(files, dir + "/www/index.html", platform::Share::kNone).find(">ADA</th>"), std::string::npos);
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
