/*
 * Exercises hand preparation and dealing on a fake file system, screen and line. The preparation
 * tests write a month of hands, may damage one day's record, and call DeckFor, which sets the day
 * and hand counter in the shared League state and runs PrepareHand; the deck is then compared with
 * the stored record or another run. The dealing tests lay out the deck themselves and check board,
 * counters and screen.
 */
#include "game/hands_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "door/door_session.h"
#include "formats/test_hands_file.h"
#include "game/board_render.h"
#include "game/game_state.h"
#include "game/game_test_support.h"
#include "league/league_state.h"
#include "platform/test_caller_text.h"

namespace {

using game_test::GameTest;
using game_test::kSkip;

const char* const kHands = "QUINTARA.HND";

class HandsFileTest : public GameTest {
 public:
  // A month of hands written as ShuffleMonth writes it, from a fixed seed.
  void WriteMonth(int days, unsigned seed = 7) { fake.files.Put(kHands, MonthOfHands(days, seed)); }
  // A missing file is passed on as an empty text, so this can also be called after a test has
  // removed the file.
  DayHands StoredDay(int day) { return DayOf(fake.files.Has(kHands) ? fake.files.Get(kHands) : std::string(), day); }
  void PutDay(int day, const DayHands& hands) {
    std::string file = fake.files.Get(kHands);
    // Records are counted from day 1, so day 12 starts at 11 * 1166 = 12826. The file must already
    // reach that far, since replace throws when the offset lies past the end.
    file.replace(static_cast<size_t>(day - 1) * kHandsRecordSize, kHandsRecordSize, EncodeDayHands(hands));
    fake.files.Put(kHands, file);
  }
  // The deck PrepareHand fills for hand `handsPlayed` of `day`.
  std::array<DeckEntry, kDeckEntries> DeckFor(int day, int handsPlayed) {
    League.PlayDay = day;
    League.Player.HandsPlayed[static_cast<size_t>(day)] = static_cast<int16_t>(handsPlayed);
    PrepareHand();
    // Returned by value, because the next PrepareHand overwrites the deck in Game and the tests
    // compare the decks of two calls.
    return Game.Hand.Deck;
  }
};

TEST_F(HandsFileTest, EveryPlayerGetsTheSameDealForADayAndHand) {
  WriteMonth(30);
  std::array<DeckEntry, kDeckEntries> first = DeckFor(12, 3);
  // Another player, who makes up the 12th on the 20th.
  League = LeagueState{};
  League.Player.PlayerName = "BOB";
  League.Today = 20;
  std::array<DeckEntry, kDeckEntries> second = DeckFor(12, 3);
  EXPECT_EQ(first, second);
  DayHands stored = StoredDay(12);
  for (int p = 1; p <= 52; ++p) EXPECT_EQ(first[static_cast<size_t>(p)], DecodeCard(stored.Cards[3][static_cast<size_t>(p)], 1)) << p;
  EXPECT_EQ(first[0], DeckEntry{});
  // The next hand of the same day and the same hand of the next day must both differ, which shows
  // that day and hand number each select the cards.
  EXPECT_NE(DeckFor(12, 4), first);
  EXPECT_NE(DeckFor(13, 3), first);
}

TEST_F(HandsFileTest, PrepareHandUsesTheColourModeInForce) {
  WriteMonth(30);
  Session.ColorMode = 2;
  std::array<DeckEntry, kDeckEntries> deck = DeckFor(15, 1);
  // The file holds card numbers only; colour is added while decoding, so even hearts and diamonds
  // come out as 0 here.
  for (int p = 1; p <= 52; ++p) EXPECT_EQ(deck[static_cast<size_t>(p)].CardColour, 0);
}

TEST_F(HandsFileTest, PrepareHandShowsFiveDotsThenClearsItsLine) {
  WriteMonth(30);
  fake.link.TakeSent();
  DeckFor(15, 1);
  std::string text = platform::CallerText(fake.link.sent());
  // The dots come at cards 1, 11, 21, 31 and 41; card 51 adds none.
  EXPECT_NE(text.find("Shuffling.....Done!"), std::string::npos) << text;
  EXPECT_EQ(fake.screen.RowText(18, 10, 19), std::string(19, ' '));
  EXPECT_GE(fake.waiter.waited, 1.0);
}

TEST_F(HandsFileTest, HandsPlayedBeyondTenWrapsIntoTheRecord) {
  WriteMonth(30);
  // The hand number wraps in tens in both directions: 12 reads hand 2, 0 reads hand 10 and -1
  // reads hand 9.
  EXPECT_EQ(DeckFor(15, 12), DeckFor(15, 2));
  EXPECT_EQ(DeckFor(15, 0), DeckFor(15, 10));
  EXPECT_EQ(DeckFor(15, -1), DeckFor(15, 9));
}

TEST_F(HandsFileTest, DamagedHandsAreShuffledAfreshAndStored) {
  // The first four cases spoil a single card of hand 3 on day 12. In the fourth, each number is in
  // range and only the repeat gives the damage away. The cuts leave ten whole days, or eleven and
  // 500 bytes of the twelfth.
  const std::pair<const char*, std::function<void(HandsFileTest&)>> damages[] = {
      {"card 0", [](HandsFileTest& t) { DayHands d = t.StoredDay(12); d.Cards[3][17] = 0; t.PutDay(12, d); }},
      {"card 53", [](HandsFileTest& t) { DayHands d = t.StoredDay(12); d.Cards[3][52] = 53; t.PutDay(12, d); }},
      {"negative card", [](HandsFileTest& t) { DayHands d = t.StoredDay(12); d.Cards[3][1] = -5; t.PutDay(12, d); }},
      {"card twice", [](HandsFileTest& t) { DayHands d = t.StoredDay(12); d.Cards[3][5] = d.Cards[3][6]; t.PutDay(12, d); }},
      {"record missing", [](HandsFileTest& t) { t.fake.files.Put(kHands, t.fake.files.Get(kHands).substr(0, 10 * kHandsRecordSize)); }},
      {"record cut short", [](HandsFileTest& t) { t.fake.files.Put(kHands, t.fake.files.Get(kHands).substr(0, 11 * kHandsRecordSize + 500)); }},
      {"file missing", [](HandsFileTest& t) { t.fake.files.Remove(kHands); }},
  };
  for (bool multiNode : {false, true}) {
    for (const auto& [what, damage] : damages) {
      SCOPED_TRACE(std::string(what) + (multiNode ? " multi-node" : ""));
      Session.MultiNodeOn = multiNode;
      WriteMonth(30);
      DayHands before = StoredDay(12);
      damage(*this);
      // Hand 1 tells the two kinds of damage apart: the single-card cases leave it whole, so if it
      // is incomplete the record itself was lost and the other hands cannot be expected to match
      // their old contents.
      bool wholeRecordLost = !IsCompleteHand(StoredDay(12), 1);
      std::array<DeckEntry, kDeckEntries> deck = DeckFor(12, 3);
      std::set<int> cards;
      for (int p = 1; p <= 52; ++p) {
        const DeckEntry& e = deck[static_cast<size_t>(p)];
        ASSERT_GE(e.Suit, 3);
        ASSERT_LE(e.Suit, 6);
        // Ranks stay below 100, so each suit and rank gives its own key, such as 313 for the king
        // of hearts, and 52 keys mean no card is repeated.
        cards.insert(e.Suit * 100 + e.Rank);
      }
      EXPECT_EQ(cards.size(), 52u);
      DayHands after = StoredDay(12);
      ASSERT_TRUE(IsCompleteHand(after, 3));
      for (int p = 1; p <= 52; ++p) ASSERT_EQ(deck[static_cast<size_t>(p)], DecodeCard(after.Cards[3][static_cast<size_t>(p)], 1));
      for (int h = 1; h <= 10; ++h) {
        EXPECT_TRUE(IsCompleteHand(after, h)) << h;
        if (!wholeRecordLost && h != 3) {
          EXPECT_EQ(after.Cards[static_cast<size_t>(h)], before.Cards[static_cast<size_t>(h)]) << h;
        }
      }
      // The repair is stored: the next player gets the same deal.
      EXPECT_EQ(DeckFor(12, 3), deck);
      EXPECT_EQ(Session.ShareRetries, 0);
    }
  }
}

TEST_F(HandsFileTest, FirstDealAndFurtherDeals) {
  SetDeck({});
  // Deal position and card number are the same here, so a position seen on the board also names
  // its card.
  for (int p = 1; p <= 52; ++p) Game.Hand.Deck[static_cast<size_t>(p)] = DecodeCard(p, 1);
  DealFirstCards();
  HandState& hand = Game.Hand;
  for (int c = 1; c <= 4; ++c) {
    EXPECT_EQ(hand.Count(c), 1);
    EXPECT_EQ(hand.TopCard(c), c);
  }
  EXPECT_EQ(hand.StockLeft, 48);
  EXPECT_EQ(hand.NextDeal, 5);
  EXPECT_EQ(CheckBoardInvariants(hand), "");
  EXPECT_EQ(fake.screen.RowText(23, 58, 2), "48");
  EXPECT_EQ(fake.screen.RowText(18, 12, 16), std::string(16, ' '));
  for (int round = 1; round <= 12; ++round) {
    DealRound();
    ASSERT_EQ(CheckBoardInvariants(hand), "") << round;
    // Each round takes four positions in column order: round 1 puts 5 to 8 on top, and round 12
    // ends with 52 in column 4.
    for (int c = 1; c <= 4; ++c) ASSERT_EQ(hand.TopCard(c), 4 * round + c);
  }
  EXPECT_EQ(hand.StockLeft, 0);
  EXPECT_EQ(hand.NextDeal, 53);
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(hand.Count(c), 13);
  EXPECT_EQ(fake.screen.RowText(23, 58, 2), " 0");

  HandState kept = hand;
  platform::TextScreen screen = fake.screen;
  // Empties the record of sent text, so that whatever the extra deal on an empty stock sends would
  // be seen below.
  fake.link.TakeSent();
  DealRound();
  EXPECT_EQ(fake.link.sent(), "");
  EXPECT_EQ(hand.Board, kept.Board);
  EXPECT_EQ(hand.NextDeal, kept.NextDeal);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(fake.screen.RowText(r), screen.RowText(r));
}

TEST_F(HandsFileTest, RedrawDealChangesNoCounter) {
  for (int p = 1; p <= 52; ++p) Game.Hand.Deck[static_cast<size_t>(p)] = DecodeCard(p, 1);
  SetBoard({{1, 5}, {2}, {}, {4, 8, 12}}, 40);
  HandState before = Game.Hand;
  // Without this flag DealFirstCards would push positions 1 to 4 onto the board and set the stock
  // back to 48. NextDeal is 13 beforehand because SetBoard derives it as 53 - 40.
  Game.RedrawOnly = true;
  DealFirstCards();
  EXPECT_EQ(Game.Hand.Board, before.Board);
  EXPECT_EQ(Game.Hand.StockLeft, 40);
  EXPECT_EQ(Game.Hand.NextDeal, 13);
  // Column 4's top card, the 12th card (king of hearts), at board row 3.
  EXPECT_EQ(fake.screen.RowText(CardRow(4), CardCol(3), 5), "K\x03   ");
  EXPECT_EQ(fake.screen.RowText(23, 58, 2), "40");
}

}  // namespace
