// The month's hands file (QUINTARA.HND): one 1166-byte record per day of
// the month, ten shuffled hands per day, so every player gets the same
// deals. Shuffling the month, preparing one hand from it, and dealing.
#pragma once

#include <random>
#include <string>

#include "game/hands_record.h"

// "QUINTARA.HND": the game name with the extension.
std::string HandsFileName();

// Rewrites the hands file for the current month with fresh hands, showing
// its progress on the screen.
void ShuffleMonth();
// The same with a given generator (tests and the benchmark).
void ShuffleMonthWith(std::mt19937& rng);

// Fills the deck with hand HandsPlayed(PlayDay) of PlayDay's record. A record
// that is missing or holds a damaged hand (a card number outside 1 to 52 or
// a card twice) has its damaged hands shuffled afresh and written back, so
// a damaged file never deals an impossible board.
void PrepareHand();
// The first four cards of a new hand, or with RedrawOnly the board redrawn.
void DealFirstCards();
// Enter: one more card onto each column while the stock lasts.
void DealRound();
