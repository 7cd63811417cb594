/*
 * Each drawing call is checked on the fake screen, as characters and colour attributes, and in
 * several tests also as the exact bytes sent on the fake link. A test writes the state it needs
 * into the global Game, Session and League, calls the drawing function, then reads back cells.
 * Exact byte comparisons need an empty link, so the fixture discards the output of its set-up and
 * tests discard their own before the call under test.
 */
#include "game/board_render.h"

#include <gtest/gtest.h>

#include "formats/online_file.h"
#include "game/game_state.h"
#include "game/game_test_support.h"
#include "game/hands_file.h"
#include "league/league.h"
#include "platform/files.h"

namespace {

using game_test::CardNo;
using game_test::GameTest;

const std::string E = "\x1b";

class RenderTest : public GameTest {
 public:
  void SetUp() override {
    GameTest::SetUp();
    fake.link.TakeSent();
  }
  // Deck positions 1 to 52 hold card numbers 1 to 52.
  void OrderedDeck() {
    for (int p = 1; p <= 52; ++p) Game.Hand.Deck[static_cast<size_t>(p)] = DecodeCard(p, Session.ColorMode);
  }
  // The high four bits are the background and the low four the foreground: 0x74 is red on light
  // grey, 0x70 black on it.
  uint8_t Attr(int row, int col) { return fake.screen.At(row, col).attr; }
};

TEST_F(RenderTest, SingleCardFacesAndBytes) {
  struct Case {
    const char* card;
    const char* line1;
    const char* line2;
    const char* line3;
    uint8_t attr;
  };
  // Where a digit or a letter A to F follows a suit glyph the literal is split, because a hex
  // escape takes in every hex digit after it: "\x06A" would be one escape.
  const Case cases[] = {
      {"7H", "7\x03   ", "  \x03  ", "   \x03" "7", 0x74},
      {"TD", "T\x04   ", "  \x04  ", "   \x04T", 0x74},
      {"AS", "A\x06   ", "  \x06  ", "   \x06" "A", 0x70},
      {"QC", "Q\x05   ", "  \x05  ", "   \x05Q", 0x70},
  };
  for (const Case& c : cases) {
    SetDeck({c.card});
    // SetDeck comes first, so anything it sends cannot upset the exact comparison below.
    fake.link.TakeSent();
    DrawCard(1, 11, 39, false, false);
    EXPECT_EQ(fake.screen.RowText(11, 39, 5), c.line1) << c.card;
    EXPECT_EQ(fake.screen.RowText(12, 39, 5), c.line2) << c.card;
    EXPECT_EQ(fake.screen.RowText(13, 39, 5), c.line3) << c.card;
    for (int r = 11; r <= 13; ++r)
      for (int col = 39; col <= 43; ++col) EXPECT_EQ(Attr(r, col), c.attr) << c.card;
    std::string colour = c.attr == 0x74 ? E + "[0;31m" + E + "[47m" : E + "[0;30m" + E + "[47m";
    // Each of the three face lines is sent with its own colour and position, even though the
    // colour does not change between them.
    EXPECT_EQ(fake.link.sent(), colour + At(11, 39) + c.line1 + colour + At(12, 39) + c.line2 + colour + At(13, 39) + c.line3)
        << c.card;
  }
}

TEST_F(RenderTest, MonochromeDrawsRedSuitsBlack) {
  // DecodeCard takes the colour mode as an argument, so the mode is set before the deck is made.
  Session.ColorMode = 2;
  SetDeck({"KH", "3D"});
  // Rows 7 and 11 are CardRow(1) and CardRow(2), and column 39 is CardCol(1).
  DrawCard(1, 7, 39, false, false);
  DrawCard(2, 11, 39, false, false);
  EXPECT_EQ(Attr(7, 39), 0x70);
  EXPECT_EQ(Attr(11, 41), 0x70);
  EXPECT_EQ(fake.link.sent().find("[0;31m"), std::string::npos);
}

TEST_F(RenderTest, ThirteenCardColumnReachesColumn79) {
  OrderedDeck();
  DealFirstCards();
  // The first deal lays four cards and each round four more, 4 + 12 * 4 = 52, so each column ends
  // with 13 and column 1 holds positions 1, 5, 9 and so on up to 49.
  for (int round = 0; round < 12; ++round) DealRound();
  // Column 1's top card is deal position 49, the jack of spades.
  ASSERT_EQ(Game.Hand.TopCard(1), 49);
  // CardCol(13) is 3 * 13 + 36 = 75, so the edge stands at 74 and the five-column face ends at 79,
  // still inside the 80-column screen.
  EXPECT_EQ(fake.screen.RowText(7, 74, 6), "\xDEJ\x06   ");
  EXPECT_EQ(fake.screen.RowText(8, 74, 6), "\xDE  \x06  ");
  EXPECT_EQ(fake.screen.RowText(9, 74, 6), "\xDE   \x06J");
  EXPECT_EQ(Attr(7, 74), 0x78);
  EXPECT_EQ(Attr(9, 79), 0x70);
  // Each card below shows its first two columns and the edge of the next.
  EXPECT_EQ(fake.screen.RowText(7, 39, 3), "2\x03\xDE");
  EXPECT_EQ(fake.screen.RowText(19, 39, 3), "5\x03\xDE");
  EXPECT_EQ(fake.screen.RowText(21, 39, 3), "  \xDE");
  // The overlapping card: the edge at column - 1, then the face.
  std::string sent = fake.link.sent();
  // No position is sent between the edge and the face: printing the edge at 74 has already moved
  // the cursor to 75.
  std::string edge = E + "[1;30m" + E + "[47m" + At(7, 74) + "\xDE" + E + "[0;30m" + E + "[47m" + "J\x06   ";
  EXPECT_NE(sent.find(edge), std::string::npos);
}

TEST_F(RenderTest, RepairRestoresTheCardBelowAndBlanksBeyond) {
  SetDeck({"7H", "2C", "3C", "4C", "9C"});
  SetBoard({{1, 5}, {2}, {3}, {4}}, 44);
  RedrawBoard();
  ASSERT_EQ(fake.screen.RowText(7, 39, 8), "7\x03\xDE" "9\x05   ");
  Game.Hand.Pop(1);
  fake.link.TakeSent();
  // The removed card had its edge at 41 and its face at 42 to 46. The card below spans 39 to 43,
  // so the repair redraws 41 to 43 and blanks 44 to 46, leaving 39 and 40 untouched.
  DrawCard(1, 7, 39, false, true);
  EXPECT_EQ(fake.screen.RowText(7, 39, 8), "7\x03      ");
  EXPECT_EQ(fake.screen.RowText(8, 39, 8), "  \x03     ");
  EXPECT_EQ(fake.screen.RowText(9, 39, 8), "   \x03" "7   ");
  EXPECT_EQ(Attr(7, 41), 0x74);
  EXPECT_EQ(Attr(9, 43), 0x74);
  // Only the background is checked, since a blank's foreground cannot be seen.
  EXPECT_EQ(Attr(7, 44) >> 4, 0);
  std::string red = E + "[0;31m" + E + "[47m";
  std::string black = E + "[40m";
  EXPECT_EQ(fake.link.sent(), red + At(7, 41) + "   " + black + "   " + red + At(8, 41) + "\x03  " + black + "   " + red +
                                  At(9, 41) + " \x03" "7" + black + "   ");
}

TEST_F(RenderTest, StatusRowFields) {
  // The number is right-aligned in two columns, so going from 48 to 4 leaves no old digit behind.
  const std::pair<int, const char*> stocks[] = {{4, " 4"}, {48, "48"}, {0, " 0"}};
  for (const auto& [stock, text] : stocks) {
    Game.Hand.StockLeft = static_cast<int16_t>(stock);
    fake.link.TakeSent();
    ShowStock();
    EXPECT_EQ(fake.screen.RowText(23, 58, 2), text);
    EXPECT_EQ(Attr(23, 58), 0x4F);
    EXPECT_EQ(fake.link.sent(), E + "[1;37m" + E + "[41m" + At(23, 58) + text);
  }
  League.Player.HandsPlayed[15] = 2;
  League.Player.HandsAllowed[15] = 10;
  Game.Hand.Discards = 7;
  ShowHandCounts();
  // The two hand counts stand at the left of their fields, while the discards below are
  // right-aligned like the stock.
  EXPECT_EQ(fake.screen.RowText(23, 22, 2), "2 ");
  EXPECT_EQ(fake.screen.RowText(23, 28, 3), "10 ");
  EXPECT_EQ(fake.screen.RowText(23, 75, 2), " 7");
  EXPECT_EQ(Attr(23, 22), 0x4F);
  EXPECT_EQ(Attr(23, 29), 0x4F);
  EXPECT_EQ(Attr(23, 76), 0x4F);
}

TEST_F(RenderTest, FreeCardLabelAndItsRule) {
  ShowFreeCardLabel();
  EXPECT_EQ(fake.screen.RowText(22, 9, 20), "* Play [F]ree Card *");
  // One column is sampled from each differently coloured stretch: the stars, the words, the
  // brackets and the key letter F.
  const std::pair<int, uint8_t> attrs[] = {{9, 0x0C}, {11, 0x0E}, {16, 0x08}, {17, 0x0F}, {18, 0x08}, {19, 0x0E}, {28, 0x0C}};
  for (const auto& [col, attr] : attrs) EXPECT_EQ(Attr(22, col), attr) << col;
  Game.Hand.FreeCardUsed = true;
  ShowFreeCardLabel();
  // The rule is as long as the label, 20 columns, and so covers it completely.
  EXPECT_EQ(fake.screen.RowText(22, 9, 20), std::string(20, '\xC4'));
  EXPECT_EQ(Attr(22, 9), 0x09);
  EXPECT_EQ(Attr(22, 14), 0x07);
  EXPECT_EQ(Attr(22, 23), 0x07);
  EXPECT_EQ(Attr(22, 28), 0x09);
}

TEST_F(RenderTest, CursorMessageBoxBoardAreaAndBonusNotice) {
  Game.Hand.CursorColumn = 3;
  DrawCursor();
  // CursorRow(3) is 4 * 3 + 4 = 16, the middle line of that column's card.
  EXPECT_EQ(fake.screen.RowText(16, 38, 1), ">");
  EXPECT_EQ(Attr(16, 38), 0x0A);
  EraseCursor();
  EXPECT_EQ(fake.screen.RowText(16, 38, 1), " ");

  // Filling the screen with x on a red background makes both a missed cell and an overrun visible
  // in the checks below.
  for (int r = 1; r <= 23; ++r) fake.screen.WriteDirect(r, 1, std::string(80, 'x'), 0x47);
  ShowNoFreeCardBonus();
  EXPECT_EQ(fake.screen.RowText(17, 8, 23), "\xC4\xC4\xC4\xC4\xC4 5,000 Bonus \xC4\xC4\xC4\xC4\xC4");
  EXPECT_EQ(Attr(17, 14), 0x0F);
  EXPECT_EQ(Attr(17, 20), 0x0E);
  EXPECT_EQ(fake.screen.RowText(19, 8, 23), "For Not Using Free Play");
  ClearMessageBox();
  // The cleared box is columns 4 to 34; the x on either side must survive.
  for (int r = 16; r <= 20; ++r) {
    EXPECT_EQ(fake.screen.RowText(r, 4, 31), std::string(31, ' ')) << r;
    EXPECT_EQ(fake.screen.RowText(r, 3, 1), "x");
    EXPECT_EQ(fake.screen.RowText(r, 35, 1), "x");
  }
  ClearBoardArea();
  // The board area is columns 38 to 80, which takes in the cursor's column as well as the cards.
  for (int r = 6; r <= 22; ++r) {
    EXPECT_EQ(fake.screen.RowText(r, 38, 43), std::string(43, ' ')) << r;
    EXPECT_EQ(Attr(r, 60) >> 4, 0);
    EXPECT_EQ(fake.screen.RowText(r, 37, 1), "x");
  }
  EXPECT_EQ(fake.screen.RowText(5, 38, 1), "x");
  EXPECT_EQ(fake.screen.RowText(23, 38, 1), "x");
}

TEST_F(RenderTest, ScoresOnThePanelAndInTheOnlineSlot) {
  // The file must exist before it is opened, and its zeroed records let the slot's values below
  // come only from ShowScores.
  fake.files.Put("QUINTARA.OLN", std::string(255 * kOnlineRecSize, '\0'));
  League.OnlineFile = fake.files.Open("QUINTARA.OLN", platform::Access::kReadWrite, platform::Share::kNone);
  // Scores are stored as multiples of kScoreUnit; the panel shows whole points with thousands
  // separators.
  League.Player.MonthScore = 1234567 * kScoreUnit;
  League.Player.DayScore[15] = 12345 * kScoreUnit;
  ShowScores();
  EXPECT_EQ(fake.screen.RowText(10, 21, 9), "1,234,567");
  EXPECT_EQ(Attr(10, 21), 0x0E);
  EXPECT_EQ(fake.screen.RowText(11, 21, 6), "12,345");
  OnlineRec slot = DecodeOnline(fake.files.Get("QUINTARA.OLN").substr(0, kOnlineRecSize));
  EXPECT_EQ(slot.OnlineStatus, 1);
  EXPECT_EQ(slot.TodayScore, 12345 * kScoreUnit);
}

}  // namespace
