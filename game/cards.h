// Cards: a card number of the hands file (1 to 52) decoded into suit, rank
// and the colour it is drawn in.
#pragma once

#include <cstdint>
#include <string>

#include "formats/hands_record.h"

// Suit codes double as the CP437 characters that show the suits.
constexpr int16_t kHearts = 3;
constexpr int16_t kDiamonds = 4;
constexpr int16_t kClubs = 5;
constexpr int16_t kSpades = 6;

constexpr int16_t kAceRank = 14;

// One entry of the deck, in this field order on every platform.
struct DeckEntry {
  int16_t Suit = 0;        // 3 to 6; 0 for the empty card
  int16_t Rank = 0;        // 2 to 14; 0 for the empty card
  int16_t CardColour = 0;  // 4 (red) or 0 (black)
  int16_t Spare = 0;
  bool operator==(const DeckEntry&) const = default;
};

// Suit, rank and colour of card number 1 to 52 (hearts 1-13, diamonds
// 14-26, clubs 27-39, spades 40-52; within a suit 2 up to the ace). Red suits
// are drawn red in colour mode (1) and black in monochrome mode (2). Any
// other number gives the empty card.
DeckEntry DecodeCard(int cardNumber, int colorMode);

// One character for ranks 2 to 14 ("2".."9", "T", "J", "Q", "K", "A");
// empty for any other rank (the empty card).
std::string RankText(int rank);
