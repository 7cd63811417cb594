// Who is online: the slots of QUINTARA.OLN and their list.
#include "league/league_fixture.h"
#include "league/league_text.h"

namespace league_test {
namespace {

// Runs create, log in, update, log out and the list against the fixture's files and screen. Stored
// slots are decoded from the bytes of QUINTARA.OLN, not taken from League.Online, so the checks
// see what reached the file. Log in leaves the calendar day and the open handle in League; later
// updates and the log out rely on both.
class Online : public LeagueTest {
 protected:
  // Slots count from 1 and are 44 bytes long, so slot 7 starts at byte 6 * 44 = 264.
  OnlineRec Slot(int n) {
    std::string bytes = env.files.Get("QUINTARA.OLN");
    return DecodeOnline(std::string_view(bytes).substr(static_cast<size_t>(n - 1) * 44, 44));
  }
  OnlineRec Empty() {
    OnlineRec s;
    s.PlayerName = std::string(30, ' ');
    return s;
  }
};

TEST_F(Online, CreateWritesTwoHundredFiftyFiveEmptySlots) {
  // Starts with 300 slots of junk, so the create must both overwrite the first 255 and cut off the
  // 45 beyond them.
  env.files.Put("QUINTARA.OLN", std::string(300 * 44, 'x'));
  OnLineCreate(League.Player, League.Online);
  std::string empty = EncodeOnline(Empty());
  std::string expected;
  for (int n = 0; n < 255; ++n) expected += empty;
  EXPECT_EQ(env.files.Get("QUINTARA.OLN"), expected);
  EXPECT_EQ(empty, std::string(2, '\0') + std::string(30, ' ') + std::string(12, '\0'));
}

TEST_F(Online, LogInUpdateAndLogOutWriteOnlyTheNodesSlot) {
  OnLineCreate(League.Player, League.Online);
  Session.NodeNumber = "7";
  League.Player = Player("ALICE", 0);
  League.Player.DayScore[15] = Points(12345);
  League.Player.HandsPlayed[15] = 2;
  OnLineLogIn(League.Player, League.Online);
  EXPECT_EQ(League.OnlineDay, 15);
  OnlineRec s = Slot(7);
  EXPECT_EQ(s.OnlineStatus, 1);
  EXPECT_EQ(s.PlayerName, Field("ALICE", 30));
  EXPECT_EQ(s.TodayScore, Points(12345));
  EXPECT_EQ(s.HandsPlayed, 2);
  EXPECT_EQ(s.HandsAllowed, 3);
  for (int n : {1, 6, 8, 255}) EXPECT_EQ(EncodeOnline(Slot(n)), EncodeOnline(Empty())) << n;

  // A make-up day keeps showing the calendar day's figures.
  League.PlayDay = 3;
  // FillSlot indexes by League.OnlineDay, set to 15 at log in, not by PlayDay; reading day 3 here
  // would not show this count.
  League.Player.HandsPlayed[15] = 3;
  OnLineUpDate(League.Player, League.Online);
  EXPECT_EQ(Slot(7).HandsPlayed, 3);
  // Log in keeps its handle in League.OnlineFile for the whole visit, and the update writes
  // through it instead of opening another.
  EXPECT_EQ(env.files.OpenCount("QUINTARA.OLN"), 1);

  OnLineLogOut(League.Player, League.Online);
  EXPECT_EQ(Slot(7).OnlineStatus, 2);
  EXPECT_EQ(env.files.OpenCount("QUINTARA.OLN"), 0);
  EXPECT_EQ(env.files.Get("QUINTARA.OLN").size(), 255u * 44);
}

TEST_F(Online, LogInCreatesAMissingFile) {
  OnLineLogIn(League.Player, League.Online);
  EXPECT_EQ(env.files.Get("QUINTARA.OLN").size(), 255u * 44);
  EXPECT_EQ(Slot(1).OnlineStatus, 1);
}

// NodeSlot turns each of these into 0, so log in returns before it opens anything, and the update
// and log out find no handle to write through. 256 is the first number past the last slot.
TEST_F(Online, ANodeNumberThatNamesNoSlotHasNone) {
  for (const char* node : {"0", "abc", "256", "-3"}) {
    if (env.files.Has("QUINTARA.OLN")) env.files.Remove("QUINTARA.OLN");
    OnLineCreate(League.Player, League.Online);
    std::string before = env.files.Get("QUINTARA.OLN");
    Session.NodeNumber = node;
    OnLineLogIn(League.Player, League.Online);
    OnLineUpDate(League.Player, League.Online);
    OnLineLogOut(League.Player, League.Online);
    EXPECT_EQ(env.files.Get("QUINTARA.OLN"), before) << node;
    EXPECT_EQ(env.files.OpenCount("QUINTARA.OLN"), 0) << node;
  }
}

TEST_F(Online, TheResetSucceedsWhileANodeHoldsTheFileShared) {
  Session.MultiNodeOn = true;
  OnLineLogIn(League.Player, League.Online);
  // The create rewrites the slots in place. Replacing the file instead could leave the visit's
  // handle on the old one.
  OnLineCreate(League.Player, League.Online);
  EXPECT_EQ(Slot(1).OnlineStatus, 0);
  // The visit's handle still works after the reset.
  OnLineUpDate(League.Player, League.Online);
  EXPECT_EQ(Slot(1).OnlineStatus, 1);
}

TEST_F(Online, DisplayListsSlotsThirteenAPage) {
  std::vector<OnlineRec> slots(255, Empty());
  slots[1].OnlineStatus = 1;
  slots[1].PlayerName = Field("A VERY LONG PLAYER NAME HERE", 30);
  slots[1].HandsPlayed = 2;
  slots[1].HandsAllowed = 3;
  slots[1].TodayScore = Points(12345);
  // The vector counts from 0, so this is slot 14, the first of page 2: row 7 + 13 % 13 + 1 = 8.
  slots[13].OnlineStatus = 2;
  slots[13].PlayerName = Field("BOB", 30);
  slots[13].HandsPlayed = 10;
  slots[13].HandsAllowed = 10;
  env.files.Put("QUINTARA.OLN", OnlineFile(slots));
  OnLineLogIn(League.Player, League.Online);
  // Page 1, then "A" on the second page's prompt.
  Keys("xA");
  OnlineRec work;
  OnLineDisplay(work);
  // The second page stands: slots 14 to 26 on rows 8 to 20.
  EXPECT_EQ(Row(8, 38, 43), "  14.  BOB                     10/10      0");
  EXPECT_EQ(Row(20, 38, 43), "  26.                          0/0        0");
  // Any status but 1 draws the counts in 8. In "10/10" the slash falls on column 71 and keeps its
  // own colour, 12.
  EXPECT_EQ(env.screen.At(8, 69).attr & 0x0F, 8);
  EXPECT_EQ(env.screen.At(8, 71).attr & 0x0F, 12);
  EXPECT_TRUE(KeysUsed());
}

TEST_F(Online, DisplayLineFields) {
  std::vector<OnlineRec> slots(255, Empty());
  slots[1].OnlineStatus = 1;
  slots[1].PlayerName = Field("A VERY LONG PLAYER NAME HERE", 30);
  slots[1].HandsPlayed = 2;
  slots[1].HandsAllowed = 3;
  slots[1].TodayScore = Points(12345);
  env.files.Put("QUINTARA.OLN", OnlineFile(slots));
  Keys("A");
  OnlineRec work;
  // No log in came before, so League.OnlineFile is empty and the list opens the file itself.
  OnLineDisplay(work);
  // The name is cut to its 22 columns, and the score is set right in 7.
  EXPECT_EQ(Row(9, 38, 43), "   2.  A VERY LONG PLAYER NAM  2/3   12,345");
  EXPECT_EQ(Row(8, 38, 43), "   1.                          0/0        0");
  EXPECT_EQ(env.screen.At(9, 69).attr & 0x0F, 15);
  EXPECT_EQ(env.screen.At(9, 70).attr & 0x0F, 12);
  EXPECT_EQ(env.screen.At(8, 69).attr & 0x0F, 8);
  EXPECT_EQ(env.screen.At(9, 38 + 3).attr & 0x0F, 12);
  EXPECT_EQ(Row(20, 38, 5), "  13.");
  EXPECT_TRUE(KeysUsed());
}

TEST_F(Online, DisplayToTheLastSlot) {
  env.files.Put("QUINTARA.OLN", OnlineFile(std::vector<OnlineRec>(255, Empty())));
  // 19 page prompts, then the last key.
  Keys(std::string(20, 'x'));
  // Prompts follow slots 13, 26 and so on to 247, which makes 19; the last page holds slots 248 to
  // 255 and ends on row 15.
  OnlineRec work;
  OnLineDisplay(work);
  EXPECT_TRUE(KeysUsed());
  EXPECT_EQ(Row(15, 38, 5), " 255.");
  // The rest of the last page was blanked.
  EXPECT_EQ(Row(16, 38, 43), " " + std::string(42, ' '));
}

}  // namespace
}  // namespace league_test
