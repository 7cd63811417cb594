/*
 * Turns card numbers into deck entries by arithmetic on blocks of thirteen, and ranks into single
 * characters.
 */
#include "game/cards.h"

DeckEntry DecodeCard(int cardNumber, int colorMode) {
  DeckEntry card;
  if (!IsCardNumber(cardNumber)) return card;
  card.Suit = static_cast<int16_t>(kHearts + (cardNumber - 1) / 13);
  // The last card of a suit wraps round to 1: 25 gives 13, the king, but 26 gives 1, the ace.
  int rank = cardNumber % 13 + 1;
  card.Rank = static_cast<int16_t>(rank == 1 ? kAceRank : rank);
  bool red = card.Suit == kHearts || card.Suit == kDiamonds;
  card.CardColour = static_cast<int16_t>(red && colorMode != 2 ? 4 : 0);
  return card;
}

std::string RankText(int rank) {
  switch (rank) {
    case 14: return "A";
    case 13: return "K";
    case 12: return "Q";
    case 11: return "J";
    case 10: return "T";
    default: break;
  }
  if (rank >= 2 && rank <= 9) return std::string(1, static_cast<char>('0' + rank));
  return "";
}
