/*
 * Drives PlayLoop with scripted keys against a fake screen, files and clock, and checks the board,
 * the score and the text on the screen. A test sets the deck first, then the board, whose columns
 * list cards by their place in that deck counted from 1, followed by the stock left. The discards
 * follow from these: 52 less the stock and the cards on the board. A finished hand goes through
 * Play; an unfinished one ends when the empty script throws ScriptExhausted, which
 * PlayUntilScriptEnds expects.
 */
#include "game/play_loop.h"

#include <gtest/gtest.h>

#include <map>

#include "door/door_session.h"
#include "formats/online_file.h"
#include "game/board_render.h"
#include "game/game_state.h"
#include "game/game_test_support.h"
#include "game/main_flow.h"
#include "league/league_state.h"
#include "platform/files.h"

namespace {

using game_test::GameTest;
using game_test::kSkip;
using game_test::ScriptExhausted;

constexpr Score Points(int64_t points) { return points * kScoreUnit; }

class PlayLoopTest : public GameTest {
 public:
  void SetUp() override {
    GameTest::SetUp();
    LoadScreenLibrary();
    // The hook runs before a key takes effect, so at a skip the notice is still on the screen. Row
    // 22 and the message box would be blank if read after the loop had wiped them.
    onKey = [this](const std::string& key) {
      if (key == kSkip) {
        notices.push_back(fake.screen.RowText(22, 44, 37));
        boxTops.push_back(fake.screen.RowText(16, 4, 31));
      }
    };
  }
  // Runs the loop over the scripted keys; the script must end the hand.
  PlayExit Play() {
    PlayExit exit = PlayLoop();
    EXPECT_TRUE(script.empty()) << script.size() << " keys left over";
    EXPECT_EQ(brokenInvariant, "");
    EXPECT_EQ(CheckBoardInvariants(Game.Hand), "");
    return exit;
  }
  // Runs the loop, then the main flow's step after it (the standings menu
  // of "S" runs there); the script must end there.
  FlowStep PlayThenStep(PlayExit* exit) {
    *exit = PlayLoop();
    FlowStep next = AfterPlay(*exit);
    EXPECT_TRUE(script.empty()) << script.size() << " keys left over";
    EXPECT_EQ(brokenInvariant, "");
    EXPECT_EQ(CheckBoardInvariants(Game.Hand), "");
    return next;
  }
  // Plays the script until it runs out (the hand goes on).
  void PlayUntilScriptEnds() {
    EXPECT_THROW(PlayLoop(), ScriptExhausted);
    EXPECT_EQ(brokenInvariant, "");
    EXPECT_EQ(CheckBoardInvariants(Game.Hand), "");
  }
  std::string Row(int row, int col, int len) { return fake.screen.RowText(row, col, len); }

  std::vector<std::string> notices;  // row 22 from column 44 at each skipped pause
  std::vector<std::string> boxTops;  // the message box's first row then
};

// The seven goes because the queen is a higher heart. The queen then finds no higher heart, and
// although column 1 is now empty she is the lone card of column 3, so she neither leaves nor
// moves.
TEST_F(PlayLoopTest, SevenOfHeartsGoesQueenStays) {
  SetDeck({"7H", "2C", "QH", "3S"});
  SetBoard({{1}, {2}, {3}, {4}}, 48);
  DrawCard(1, 7, 39, false, false);
  Keys({"5", "2", "2", "5"});
  PlayUntilScriptEnds();
  HandState& hand = Game.Hand;
  EXPECT_EQ(hand.Count(1), 0);
  EXPECT_EQ(hand.Count(3), 1);
  EXPECT_EQ(hand.TopCard(3), 3);
  EXPECT_EQ(hand.Discards, 1);
  EXPECT_EQ(DayScore(), Points(100));
  EXPECT_EQ(League.Player.MonthScore, Points(100));
  // The emptied column is blank from column 39 to 43.
  for (int r = 7; r <= 9; ++r) EXPECT_EQ(Row(r, 39, 5), "     ") << r;
  EXPECT_EQ(Row(23, 75, 2), " 1");
  EXPECT_EQ(fake.screen.At(23, 75).attr, 0x4F);
  EXPECT_EQ(Row(11, 21, 3), "100");
}

// The queen outranks the seven of hearts, so the play falls through to the move: card 7 leaves
// column 3 for column 2. The three discards come from the setup, 52 - 44 - 5, and must not change.
TEST_F(PlayLoopTest, QueenMovesToTheFirstEmptyColumn) {
  SetDeck({"7H", "5D", "2C", "3S", "8D", "9D", "QH", "4S"});
  SetBoard({{1}, {}, {3, 7}, {4, 8}}, 44);
  RedrawBoard();
  Keys({"2", "2", "5"});
  PlayUntilScriptEnds();
  HandState& hand = Game.Hand;
  EXPECT_EQ(hand.Count(2), 1);
  EXPECT_EQ(hand.TopCard(2), 7);
  EXPECT_EQ(hand.Count(3), 1);
  EXPECT_EQ(hand.Discards, 3);
  EXPECT_EQ(DayScore(), 0);
  EXPECT_EQ(Row(11, 39, 5), "Q\x03   ");
  // Column 3's remaining card whole again, the moved card's place blank.
  EXPECT_EQ(Row(15, 39, 8), "2\x05      ");
  // The literal is split because \x052 would be read as one hex escape.
  EXPECT_EQ(Row(17, 39, 8), "   \x05" "2   ");
}

// The ace of hearts faces the king, yet no rank is above an ace. It is also alone in its column,
// so the play does nothing. The free card refuses it before being marked as used.
TEST_F(PlayLoopTest, AnAceIsNeverDiscardedButMoves) {
  SetDeck({"AH", "KH", "2C", "AD", "5S"});
  SetBoard({{1}, {2}, {3, 4}, {}}, 47);
  ASSERT_EQ(Game.Hand.Discards, 1);
  // Playing the lone ace and the free card on it do nothing.
  Keys({"5", "F", "2", "2", "5"});
  PlayUntilScriptEnds();
  HandState& hand = Game.Hand;
  EXPECT_EQ(hand.TopCard(1), 1);
  EXPECT_FALSE(hand.FreeCardUsed);
  EXPECT_EQ(hand.Discards, 1);
  // The ace of diamonds has moved from column 3 to column 4.
  EXPECT_EQ(hand.Count(3), 1);
  EXPECT_EQ(hand.TopCard(4), 4);
  EXPECT_EQ(DayScore(), 0);
}

// Card 4 leaves card 3 bare and fills column 4, which completes the four aces with no stock. The
// score is 5000 for the win and 5000 for the unused free card.
TEST_F(PlayLoopTest, MovingTheLastAceWinsTheHand) {
  SetDeck({"AS", "AH", "AC", "AD"});
  SetBoard({{1}, {2}, {3, 4}, {}}, 0);
  Game.Hand.Discards = 48;
  Keys({"2", "2", "5", kSkip});
  EXPECT_EQ(Play(), PlayExit::kHandOver);
  EXPECT_TRUE(Game.HandWon);
  EXPECT_EQ(DayScore(), Points(10000));
  PlayerRec& player = League.Player;
  EXPECT_EQ(player.Wins, 1);
  EXPECT_EQ(player.FreeHands, 1);
  EXPECT_EQ(player.HandsAllowed[15], 4);
  ASSERT_EQ(boxTops.size(), 1u);
  EXPECT_EQ(boxTops[0].substr(0, 23), "\x03\x04 You Won The Hand! \x05\x06");
  EXPECT_EQ(Row(7, 20, 1), "1");
  EXPECT_EQ(Row(7, 29, 1), "1");
  EXPECT_EQ(Row(23, 28, 2), "4 ");
  // The cursor is gone and the message box is empty again.
  EXPECT_EQ(Row(16, 38, 1), " ");
  for (int r = 16; r <= 20; ++r) EXPECT_EQ(Row(r, 4, 31), std::string(31, ' '));
  // Both pauses ran: the first was cut short, the bonus one ran its 3 s.
  EXPECT_GE(fake.waiter.waited, 3.0);
}

// The play still runs the win test, which fails on the stock. Enter then deals the last four
// cards, one to a column.
TEST_F(PlayLoopTest, FourAcesWithStockLeftAreNoWin) {
  SetDeck({"AS", "AH", "AC", "AD"});
  SetBoard({{1}, {2}, {3}, {4}}, 4);
  Keys({"5", "\r"});
  PlayUntilScriptEnds();
  EXPECT_FALSE(Game.HandWon);
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(Game.Hand.Count(c), 2);
  EXPECT_EQ(Game.Hand.StockLeft, 0);
}

// A hand that can be won discarding every card: the aces come first, and
// each deal brings cards that the aces and each other clear away.
std::vector<std::string> WinnableDeck() {
  std::vector<std::string> deck = {"AH", "AD", "AC", "AS"};
  const std::string ranks = "23456789TJQK";
  for (int round = 0; round < 12; ++round) {
    int pair = round / 2;
    std::string low(1, ranks[static_cast<size_t>(2 * pair)]);
    std::string high(1, ranks[static_cast<size_t>(2 * pair + 1)]);
    // Even rounds take diamonds and clubs from 2 to 7, odd rounds from 8 to K: round 3 gives index
    // 1 + 6, a nine.
    std::string other(1, ranks[static_cast<size_t>(round / 2 + (round % 2) * 6)]);
    if (round % 2 == 0) {
      // Round 0 lays 2H, 3H, 2D and 2C on the aces of hearts, diamonds, clubs and spades. The 2H
      // falls to the 3H, which falls to the ace of hearts just uncovered; the 2D and 2C fall to
      // their aces, uncovered in turn.
      deck.insert(deck.end(), {low + "H", high + "H", other + "D", other + "C"});
    } else {
      deck.insert(deck.end(), {other + "D", other + "C", high + "S", low + "S"});
    }
  }
  return deck;
}

// Keys that clear every deal: on even deals columns 1 to 4 in turn, on odd
// deals columns 4 to 1; a skip after each milestone's pause.
std::vector<std::string> WinningKeys(bool useFreeCard) {
  std::vector<std::string> keys;
  int discards = 0;
  for (int round = 0; round < 12; ++round) {
    keys.push_back("\r");
    for (int play = 0; play < 4; ++play) {
      // An even round ends on column 4, where the next one starts, so no key is needed between
      // rounds to bring the cursor back.
      if (play > 0) keys.push_back(round % 2 == 0 ? "2" : "8");
      keys.push_back(useFreeCard && round == 0 && play == 0 ? "F" : "5");
      ++discards;
      if (discards == 13 || discards == 26 || discards == 39 || discards == 45) keys.push_back(kSkip);
    }
  }
  keys.push_back(kSkip);  // the hand-won notice
  return keys;
}

// The 48 discards give 4800 points, the milestones 1000 + 2000 + 3000 and the win 5000, together
// 15800. Leaving the free card unused adds 5000 more, for 20800.
TEST_F(PlayLoopTest, TheBestPossibleHand) {
  const std::pair<bool, int64_t> cases[] = {{false, 20800}, {true, 15800}};
  for (const auto& [useFreeCard, score] : cases) {
    SCOPED_TRACE(useFreeCard ? "with the free card" : "without the free card");
    Game = GameState();
    League.Player = PlayerRec{};
    League.Player.HandsAllowed[15] = 3;
    League.Player.HandsPlayed[15] = 1;
    notices.clear();
    SetDeck(WinnableDeck());
    SetBoard({{1}, {2}, {3}, {4}}, 48);
    Keys(WinningKeys(useFreeCard));
    EXPECT_EQ(Play(), PlayExit::kHandOver);
    EXPECT_TRUE(Game.HandWon);
    EXPECT_EQ(Game.Hand.Discards, 48);
    EXPECT_EQ(DayScore(), Points(score));
    EXPECT_EQ(League.Player.MonthScore, Points(score));
    EXPECT_EQ(Game.Hand.FreeCardUsed, useFreeCard);
    // The 45th discard and the win each give a free hand.
    EXPECT_EQ(League.Player.FreeHands, 2);
    EXPECT_EQ(League.Player.Wins, 1);
    EXPECT_EQ(League.Player.HandsAllowed[15], 5);
    ASSERT_EQ(notices.size(), 5u);
    EXPECT_EQ(notices[0].substr(2, 30), "13 Discards: 1,000 Point Bonus");
    EXPECT_EQ(notices[1].substr(2, 30), "26 Discards: 2,000 Point Bonus");
    EXPECT_EQ(notices[2].substr(2, 30), "39 Discards: 3,000 Point Bonus");
    EXPECT_EQ(notices[3].substr(0, 29), "45 Discards Earn A Free Hand!");
    EXPECT_EQ(Row(22, 44, 37), std::string(37, ' '));
  }
}

TEST_F(PlayLoopTest, EndingBeforeAnyDiscardScoresNothing) {
  SetDeck({"7H", "2C", "QH", "3S"});
  SetBoard({{1}, {2}, {3}, {4}}, 48);
  HandState before = Game.Hand;
  Keys({"D"});
  EXPECT_EQ(Play(), PlayExit::kHandOver);
  EXPECT_FALSE(Game.HandWon);
  EXPECT_EQ(DayScore(), 0);
  EXPECT_EQ(League.Player.MonthScore, 0);
  EXPECT_EQ(Game.Hand.Board, before.Board);
  EXPECT_EQ(Game.Hand.StockLeft, 48);
}

// Eight cards and no stock make 44 discards, so playing the 2H under the 3H is the 45th. It pays
// its usual 100 points and no bonus points. An allowance of 9 rises to 10 with a free hand; at 10
// neither count moves.
TEST_F(PlayLoopTest, TheFortyFifthDiscardAndTheTenHandLimit) {
  struct Case {
    int allowed;
    int allowedAfter;
    int freeHandsAfter;
    const char* notice;
  };
  const Case cases[] = {
      {3, 4, 1, "45 Discards Earn A Free Hand!"},
      {9, 10, 1, "45 Discards Earn A Free Hand!"},
      {10, 10, 0, "Free Hand Limit Has Been Reached!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allowed);
    Game = GameState();
    League.Player.FreeHands = 0;
    League.Player.HandsAllowed[15] = static_cast<int16_t>(c.allowed);
    League.Player.DayScore[15] = 0;
    League.Player.MonthScore = 0;
    notices.clear();
    SetDeck({"2H", "3H", "4H", "5H", "6H", "7H", "8H", "9H"});
    SetBoard({{1}, {2}, {3}, {4, 5, 6, 7, 8}}, 0);
    ASSERT_EQ(Game.Hand.Discards, 44);
    Keys({"5", kSkip});
    PlayUntilScriptEnds();
    EXPECT_EQ(Game.Hand.Discards, 45);
    EXPECT_EQ(League.Player.HandsAllowed[15], c.allowedAfter);
    EXPECT_EQ(League.Player.FreeHands, c.freeHandsAfter);
    EXPECT_EQ(DayScore(), Points(100));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].substr(0, std::string(c.notice).size()), c.notice);
    EXPECT_EQ(Row(22, 44, 37), std::string(37, ' '));
  }
}

// At the daily limit the win still pays its points, but Wins, FreeHands and HandsAllowed stay put.
// The score is 10000, or 5000 when the free card was used.
TEST_F(PlayLoopTest, WinOnATenHandDay) {
  const std::pair<bool, int64_t> cases[] = {{false, 10000}, {true, 5000}};
  for (const auto& [freeCardUsed, score] : cases) {
    Game = GameState();
    boxTops.clear();
    League.Player = PlayerRec{};
    League.Player.HandsAllowed[15] = 10;
    League.Player.HandsPlayed[15] = 7;
    SetDeck({"AS", "AH", "AC", "AD"});
    SetBoard({{1}, {2}, {3, 4}, {}}, 0);
    Game.Hand.FreeCardUsed = freeCardUsed;
    Keys({"2", "2", "5", kSkip});
    EXPECT_EQ(Play(), PlayExit::kHandOver);
    EXPECT_TRUE(Game.HandWon);
    EXPECT_EQ(DayScore(), Points(score));
    EXPECT_EQ(League.Player.Wins, 0);
    EXPECT_EQ(League.Player.FreeHands, 0);
    EXPECT_EQ(League.Player.HandsAllowed[15], 10);
    ASSERT_EQ(boxTops.size(), 1u);
    EXPECT_EQ(boxTops[0].substr(3, 20), "You Won The Hand! \x05\x06");
  }
}

// No other spade on the board beats the king, so it takes the free card to remove it. That makes
// 13 discards, for 100 + 1000 points. The second F finds column 1 empty and does nothing.
TEST_F(PlayLoopTest, ThirteenthDiscardByTheFreeCard) {
  SetDeck({"KS", "2C", "QH", "3S"});
  SetBoard({{1}, {2}, {3}, {4}}, 36);
  ASSERT_EQ(Game.Hand.Discards, 12);
  Keys({"F", kSkip, "F"});
  PlayUntilScriptEnds();
  EXPECT_TRUE(Game.Hand.FreeCardUsed);
  EXPECT_EQ(Game.Hand.Discards, 13);
  EXPECT_EQ(Game.Hand.Count(1), 0);
  EXPECT_EQ(DayScore(), Points(1100));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].substr(2, 30), "13 Discards: 1,000 Point Bonus");
  EXPECT_EQ(Row(22, 46, 30), std::string(30, ' '));
  EXPECT_EQ(Row(22, 9, 20), std::string(20, '\xC4'));
}

TEST_F(PlayLoopTest, CursorKeysWrapRound) {
  SetDeck({"7H", "2C", "QH", "3S"});
  SetBoard({{1}, {2}, {3}, {4}}, 48);
  DrawCursor();
  std::vector<int> seen;
  // The column is noted before the key acts, so the list starts at 1, and the unknown x, last in
  // the script, adds the column left by the final 2.
  onKey = [&seen](const std::string&) { seen.push_back(Game.Hand.CursorColumn); };
  Keys({"8", "8", "2", "2", "2", "x"});
  PlayUntilScriptEnds();
  EXPECT_EQ(seen, (std::vector<int>{1, 4, 3, 4, 1, 2}));
  EXPECT_EQ(Row(12, 38, 1), ">");
  EXPECT_EQ(Row(8, 38, 1), " ");
}

TEST_F(PlayLoopTest, LocalArrowKeysMoveTheCursor) {
  Session.LocalMode = true;
  Session.PortOpen = false;
  Session.CurrentProc.clear();
  SetDeck({"7H", "2C", "QH", "3S"});
  SetBoard({{1}, {2}, {3}, {4}}, 48);
  std::vector<platform::PcKey> keys = {{0, platform::scan::kUp}, {0, platform::scan::kUp}, {0, platform::scan::kDown}};
  std::vector<int> seen;
  // Feeds one key whenever the loop waits on an empty keyboard, noting the column first. The final
  // throw comes before the noting, so the column after the last key, 4, is checked separately.
  fake.waiter.on_wait = [&](double) {
    if (!fake.keyboard.Empty()) return;
    if (keys.empty()) throw ScriptExhausted{};
    seen.push_back(Game.Hand.CursorColumn);
    fake.keyboard.Push(keys.front());
    keys.erase(keys.begin());
  };
  EXPECT_THROW(PlayLoop(), ScriptExhausted);
  EXPECT_EQ(seen, (std::vector<int>{1, 4, 3}));
  EXPECT_EQ(Game.Hand.CursorColumn, 4);
}

TEST_F(PlayLoopTest, RedrawKeysLeaveForThePanel) {
  SetDeck({"7H", "2C", "QH", "3S"});
  SetBoard({{1}, {2}, {3}, {4}}, 48);
  HandState before = Game.Hand;
  // The second key of a script is for the screen that the first one opens: A leaves the help, 1
  // answers the standings menu. The three cases share one hand, since none of these keys may
  // change it.
  const std::vector<std::vector<std::string>> scripts = {{"R"}, {"H", "A"}, {"S", "1"}};
  for (const auto& keys : scripts) {
    SCOPED_TRACE(keys[0]);
    Game.RedrawOnly = false;
    Session.ShowTimeFields = true;
    Keys(keys);
    PlayExit exit;
    EXPECT_EQ(PlayThenStep(&exit), FlowStep::kGamePanel);
    EXPECT_EQ(exit, keys[0] == "S" ? PlayExit::kStandings : PlayExit::kRedrawPanel);
    EXPECT_TRUE(Game.RedrawOnly);
    // PlayLoop turns the flag off for S as well; it is on again here because AfterPlay has run in
    // between.
    EXPECT_EQ(Session.ShowTimeFields, keys[0] == "S");
    EXPECT_EQ(Game.Hand.Board, before.Board);
    EXPECT_EQ(Game.Hand.Discards, before.Discards);
  }
}

TEST_F(PlayLoopTest, WhoIsOnlineRedrawsTheSameBoard) {
  fake.files.Put("QUINTARA.OLN", std::string(255 * kOnlineRecSize, '\0'));
  League.OnlineFile = fake.files.Open("QUINTARA.OLN", platform::Access::kReadWrite, platform::Share::kNone);
  SetDeck({"7H", "2C", "QH", "3S", "9C"});
  SetBoard({{1, 5}, {2}, {3}, {4}}, 47);
  RedrawBoard();
  DrawCursor();
  std::vector<std::string> board;
  for (int r = 7; r <= 21; ++r) board.push_back(Row(r, 38, 43));
  Keys({"W", "A"});
  PlayUntilScriptEnds();
  for (int r = 7; r <= 21; ++r) {
    // Rows 10, 14 and 18 are passed over.
    if ((r - 3) % 4 == 3) continue;  // rows between the columns carry no cards
    EXPECT_EQ(Row(r, 38, 43), board[static_cast<size_t>(r - 7)]) << r;
  }
  EXPECT_FALSE(Game.RedrawOnly);
  EXPECT_EQ(Row(8, 38, 1), ">");
}

}  // namespace
