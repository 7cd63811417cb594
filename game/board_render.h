// Drawing the game screen: the cards, the cursor, the panel's score fields,
// the status row, the message box, the free-card label and the board.
#pragma once

#include <string>

// Screen row of board column c's cards (its first line) and of its cursor.
constexpr int CardRow(int column) { return 4 * column + 3; }
constexpr int CursorRow(int column) { return 4 * column + 4; }
// Screen column of the card in board row k (1 = the bottom card).
constexpr int CardCol(int boardRow) { return 3 * boardRow + 36; }
constexpr int kCursorCol = 38;

// Draws the deck's card at deal position p with its top-left corner at
// (row, col): a single card, an overlapping card (with the half-block edge
// of the card below at col - 1), or, with `repair`, only the part of it
// that the card just taken off it covered, blanking what lay beyond.
void DrawCard(int dealPosition, int row, int col, bool overlapping, bool repair);
void DrawCursor();
void EraseCursor();
// Month and day scores on the panel, then the caller's who-is-online entry.
void ShowScores();
void ShowHandCounts();
void ShowStock();
void ClearMessageBox();
void ClearBoardArea();
void ShowFreeCardLabel();
// The notice of the bonus for a won hand without the free card.
void ShowNoFreeCardBonus();
// Every column redrawn from its bottom card to its top card.
void RedrawBoard();
