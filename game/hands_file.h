// The month's hands file (QUINTARA.HND): one 1166-byte record per day of
// the month, ten shuffled hands per day, so every player gets the same
// deals. Preparing one hand from it, and dealing; the league's roll-over
// writes the month's file (league/month_hands.h).
#pragma once

#include "formats/hands_record.h"
#include "league/month_hands.h"

// Fills the deck with hand HandsPlayed(PlayDay) of PlayDay's record. A record
// that is missing or holds a damaged hand (a card number outside 1 to 52 or
// a card twice) has its damaged hands shuffled afresh and written back, so
// a damaged file never deals an impossible board.
void PrepareHand();
// The first four cards of a new hand, or with RedrawOnly the board redrawn.
void DealFirstCards();
// Enter: one more card onto each column while the stock lasts.
void DealRound();
