// The bulletin files and the exit sequence.
#include "league/bulletin.h"

#include "league/league_fixture.h"
#include "league/league_text.h"
#include "platform/coding.h"
#include "platform/test_sysop_file.h"

#include <filesystem>

namespace league_test {
namespace {

std::string Glyphs(int count, unsigned char code) { return std::string(static_cast<size_t>(count), static_cast<char>(code)); }

const std::string kShadeBar = Glyphs(1, 222) + Glyphs(22, 177) + Glyphs(11, 176) + Glyphs(12, 178) + Glyphs(11, 176) +
                              Glyphs(21, 177) + Glyphs(1, 221);
const std::string kBorder = Glyphs(1, 195) + Glyphs(77, 205) + Glyphs(1, 180);
const std::string kRule = "    " + Glyphs(72, 196);
const std::string kHeading1 = " Rank       Players            Monthly   Monthly    Total  Hands  Days  Todays";
const std::string kHeading2 = "  ##         Name               Score  +  Bonus  =  Score   Won  Played  Score";

std::string PlainTop(const std::string& allTime, const std::string& lastMonth) {
  return "\x0c\r\n" + std::string(25, ' ') + "* Quintarra Score Card *\r\n" + kShadeBar + "\r\n" + allTime + "\r\n" + kRule +
         "\r\n" + lastMonth + "\r\n" + kBorder + "\r\n" + kHeading1 + "\r\n" + kHeading2 + "\r\n" + kBorder + "\r\n";
}

class Bulletin : public LeagueTest {
 protected:
  void SetUp() override {
    LeagueTest::SetUp();
    Session.Config.AnsiBulletinPath = "BULL\\QUINT.ANS";
    Session.Config.AsciiBulletinPath = "BULL\\QUINT.ASC";
    Session.Config.BbsName = "The Board";
    Session.Config.BbsType = "Wildcat";
    env.files.AddDirectory("bull");
    env.files.Put("bull/quint.asc", "old");
  }
};

TEST_F(Bulletin, ThreePlayersPlainTextByteForByte) {
  ChampRec c = Champs();
  c.AllTimeName = "ERIN";
  c.AllTimeScore = 1234567;
  c.LastMonthName = "Nobody";
  c.LastMonthScore = 0;
  c.DayChampRecNo[2] = 3;  // CAROL won two days
  c.DayChampRecNo[9] = 3;
  c.DayChampRecNo[4] = 0;  // a tie pays nothing
  env.files.Put("QUINTARA.CHP", EncodeChamps(c));
  PlayerRec alice = Player("ALICE", 1500, {{1, 500}, {15, 1000}});
  alice.Wins = 3;
  PlayerRec bob = Player("BOB", 12000, {{15, 7}});
  PlayerRec carol = Player("CAROL", 2500, {{2, 2500}});
  carol.Wins = 12;
  env.files.Put("QUINTARA.DAT", PlayerFile({alice, bob, carol}));
  League.OnlineDay = 15;
  WriteBulletin(League.Player, League.Champs);

  // "All Time Champion is ERIN with 1,234,567": L = 27 + 4 + 9 = 40.
  std::string allTime = std::string(20, ' ') + "All Time Champion is ERIN with 1,234,567";
  // "Last Months Champion is Nobody with 0": L = 37, 40 - 18.5 -> 22.
  std::string lastMonth = std::string(22, ' ') + "Last Months Champion is Nobody with 0";
  std::string expected = PlainTop(allTime, lastMonth) +
                         // CAROL 2,500 + 10,000 = 12,500 ranks above BOB's 12,000.
                         "  1. CAROL                       2,500   10,000     12,500  12      1        0\r\n"
                         "  2. BOB                        12,000        0     12,000   0      1        7\r\n"
                         "  3. ALICE                       1,500        0      1,500   3      2    1,000\r\n" +
                         kShadeBar + "\r\n";
  EXPECT_EQ(env.files.Get("bull/quint.asc"), expected);
  EXPECT_FALSE(env.files.Has("bull/quint.asc.tmp"));
  EXPECT_EQ(env.files.FileNames().size(), 5u);
  // The champions buffer was read again from the file.
  EXPECT_EQ(League.Champs.AllTimeScore, 1234567);
}

TEST_F(Bulletin, AnsiFileColoursEachPart) {
  env.files.Put("QUINTARA.CHP", EncodeChamps(Champs()));
  env.files.Put("QUINTARA.DAT", PlayerFile({Player("ALICE", 1500, {{15, 1000}})}));
  League.OnlineDay = 15;
  WriteBulletin(League.Player, League.Champs);
  const std::string E = "\x1b";
  const std::string red = E + "[0;31m", blue = E + "[0;34m", grey = E + "[0;37m";
  const std::string bRed = E + "[1;31m", bYellow = E + "[1;33m", bCyan = E + "[1;36m", bWhite = E + "[1;37m";
  std::string shade = grey + Glyphs(1, 222) + red + Glyphs(22, 177) + grey + Glyphs(11, 177) + blue + Glyphs(12, 177) +
                      grey + Glyphs(11, 177) + red + Glyphs(21, 177) + grey + Glyphs(1, 221) + "\r\n";
  std::string border = grey + Glyphs(1, 195) + red + Glyphs(18, 205) + grey + Glyphs(15, 205) + blue +
                       Glyphs(12, 205) + grey + Glyphs(15, 205) + red + Glyphs(17, 205) + grey + Glyphs(1, 180) + "\r\n";
  std::string expected =
      E + "[2J\r\n" + bRed + std::string(25, ' ') + "* " + bWhite + "Quintarra " + bYellow + "Score Card" + bRed +
      " *\r\n" + shade + std::string(23, ' ') + bYellow + "All Time Champion " + bRed + "is " + bCyan + "Nobody" +
      bRed + " with " + bCyan + "0\r\n" + grey + "    " + Glyphs(1, 196) + red + Glyphs(14, 196) + grey +
      Glyphs(17, 196) + blue + Glyphs(8, 196) + grey + Glyphs(17, 196) + red + Glyphs(14, 196) + grey + Glyphs(1, 196) +
      "\r\n" + std::string(20, ' ') + bYellow + "Last Months Champion " + bRed + "is " + bCyan + "No Champ" + bRed +
      " with " + bCyan + "0\r\n" + border + bYellow + kHeading1 + "\r\n" + bYellow + kHeading2 + "\r\n" + border +
      bWhite + "  1. " + bYellow + "ALICE                " + bWhite + "       1,500" + bWhite + "        0" + bWhite +
      "      1,500" + bYellow + "   0" + bYellow + "      1" + bWhite + "    1,000\r\n" + shade + E + "[0m";
  EXPECT_EQ(env.files.Get("bull/QUINT.ANS"), expected);
}

TEST_F(Bulletin, RanksTenOfFifteenEqualScoresInFileOrder) {
  env.files.Put("QUINTARA.CHP", EncodeChamps(Champs()));
  std::vector<PlayerRec> players;
  for (int i = 1; i <= 15; ++i) players.push_back(Player("P" + std::to_string(i), i % 2 == 0 ? 100 : i));
  env.files.Put("QUINTARA.DAT", PlayerFile(players));
  WriteBulletin(League.Player, League.Champs);
  std::string text = env.files.Get("bull/quint.asc");
  std::vector<std::string> ranked;
  size_t pos = text.find(kBorder + "\r\n" + kHeading1);
  pos = text.find(kBorder, pos + 1);
  pos = text.find("\r\n", pos) + 2;
  while (text.compare(pos, kShadeBar.size(), kShadeBar) != 0) {
    size_t end = text.find("\r\n", pos);
    ranked.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  ASSERT_EQ(ranked.size(), 10u);
  const char* order[] = {"P2", "P4", "P6", "P8", "P10", "P12", "P14", "P15", "P13", "P11"};
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(ranked[i].substr(5, 21), Field(order[i], 21)) << i;
    EXPECT_EQ(ranked[i].size(), 78u);
  }
  EXPECT_EQ(ranked[9].substr(0, 5), " 10. ");
}

TEST_F(Bulletin, AValueWiderThanItsColumnKeepsTheColumns) {
  env.files.Put("QUINTARA.CHP", EncodeChamps(Champs()));
  env.files.Put("QUINTARA.DAT", PlayerFile({Player("RICH", 1234567890), Player("RICHER", 922337203685477LL)}));
  WriteBulletin(League.Player, League.Champs);
  std::string text = env.files.Get("bull/quint.asc");
  EXPECT_NE(text.find("  1. RICHER               ************        0***********   0      0        0\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("  2. RICH                   1234567890        0 1234567890   0      0        0\r\n"),
            std::string::npos);
}

TEST_F(Bulletin, AnEmptyPathWritesNothing) {
  Session.Config.AnsiBulletinPath = "";
  WriteBulletin(League.Player, League.Champs);
  EXPECT_EQ(env.files.Get("bull/quint.asc"), "old");
  EXPECT_FALSE(env.files.Has("bull/QUINT.ANS"));
}

TEST_F(Bulletin, WritingKeepsTheFileTheSysopPlaced) {
  // On the real file system, in a game directory of its own with no league
  // files: the bulletin ranks nobody.
  char dir[] = "/tmp/quintara-league-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  ::chmod(dir, 0755);
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  ChampRec champs = Champs();
  League.Champs = champs;
  BulletinTexts texts = FormatBulletins("Quintarra", champs, {});
  // Both bulletins at the one path: the plain text is what stays, and the
  // ANSI file's write before it must have kept the link, owner, mode and
  // names just as well for the plain one to find them.
  platform::SysopFileCases::Run("SCORES.TXT", texts.Plain, [&](platform::FileSystem& fs, const std::string& path) {
    env.env.files = &fs;
    Session.Config.AnsiBulletinPath = path;
    Session.Config.AsciiBulletinPath = path;
    WriteBulletin(League.Player, League.Champs);
    env.env.files = &env.files;
  });
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);
}

TEST_F(Bulletin, ExitSequenceByReason) {
  struct Case {
    int reason;
    bool bulletins;
    bool cleared;
  } cases[] = {
      {2, false, true}, {3, false, true}, {5, false, true}, {6, false, true},
      {4, true, true},  {7, true, true},  {8, true, false}, {9, true, true},
  };
  for (const Case& c : cases) {
    SetUp();
    env.files.Put("QUINTARA.CHP", EncodeChamps(Champs()));
    env.files.Put("QUINTARA.DAT", PlayerFile({Player("ALICE", 10, {{15, 10}})}));
    OnLineCreate(League.Player, League.Online);
    FindPlayer();
    OnLineLogIn(League.Player, League.Online);
    League.Player.MonthScore = Points(500);
    env.screen.SetCursor(10, 1);
    env.screen.Print("left over");
    Session.ExitReason = static_cast<ExitReason>(c.reason);
    EXPECT_TRUE(Ends([] { ExitSequence(); })) << c.reason;
    EXPECT_EQ(env.files.Has("bull/QUINT.ANS"), c.bulletins) << c.reason;
    EXPECT_EQ(ReadPlayers()[0].MonthScore, Points(c.bulletins ? 500 : 10)) << c.reason;
    std::string oln = env.files.Get("QUINTARA.OLN");
    EXPECT_EQ(platform::GetInt16(oln, 0), c.bulletins ? 2 : 1) << c.reason;
    EXPECT_EQ(Row(10, 1, 9), c.cleared ? std::string(9, ' ') : "left over") << c.reason;
    EXPECT_EQ(Row(1, 1, 33), c.bulletins ? "Updating Records & Bulletins....." : std::string(33, ' ')) << c.reason;
    EXPECT_EQ(Row(3, 1, 55), Field("Closing the Wildcat Door and Returning to The Board...", 55)) << c.reason;
    EXPECT_EQ(Row(5, 1, 14), "Please Wait...") << c.reason;
    EXPECT_EQ(env.files.OpenCount("QUINTARA.OLN"), 0) << c.reason;
    if (env.files.Has("bull/QUINT.ANS")) env.files.Remove("bull/QUINT.ANS");
  }
}

}  // namespace
}  // namespace league_test

namespace league_test {
namespace {

// The line that says the records are being updated reaches the caller
// before they are written, not with the closing lines after them.
TEST_F(Bulletin, ExitSequenceShowsItsUpdateBeforeTheRecordsAreWritten) {
  env.files.Put("QUINTARA.CHP", EncodeChamps(Champs()));
  env.files.Put("QUINTARA.DAT", PlayerFile({Player("ALICE", 10, {{15, 10}})}));
  OnLineCreate(League.Player, League.Online);
  FindPlayer();
  OnLineLogIn(League.Player, League.Online);
  WriteCountingLink link(env.files);
  env.env.link = &link;
  Session.LocalMode = false;
  Session.PortOpen = true;
  Session.ExitReason = ExitReason::kNormalExit;
  const int before = env.files.writes();
  EXPECT_TRUE(Ends([] { ExitSequence(); }));
  env.env.link = &env.link;
  ASSERT_EQ(link.flushes.size(), 2u);
  EXPECT_NE(link.flushes[0].first.find("Bulletins"), std::string::npos);
  EXPECT_EQ(link.flushes[0].second, before);
  EXPECT_NE(link.flushes[1].first.find("Please Wait..."), std::string::npos);
  EXPECT_GT(link.flushes[1].second, before);
}

TEST_F(Bulletin, ExitSequenceSendsTheClosingLinesToTheCaller) {
  Session.LocalMode = false;
  Session.PortOpen = true;
  Session.ExitReason = ExitReason::kQuitBeforePlaying;
  env.link.TakeSent();
  EXPECT_TRUE(Ends([] { ExitSequence(); }));
  const std::string E = "\x1b";
  std::string sent = env.link.TakeSent();
  const std::string black = E + "[40m";
  std::string expected = black + E + "[2J" + E + "[1;1H" + E + "[1;37m" + black + E + "[3;1H" + "Closing the " + E +
                         "[1;33m" + black + "Wildcat" + E + "[1;37m" + black + " Door and Returning to " + E +
                         "[1;33m" + black + "The Board" + E + "[1;37m" + black + "..." + E + "[0;37m" + black + E +
                         "[5;1H" + "Please Wait...";
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(sent.find("Updating"), std::string::npos);
  EXPECT_TRUE(env.link.closed());
}

}  // namespace
}  // namespace league_test
