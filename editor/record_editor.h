// ZV_EDIT: the sysop's editor for the player data file QUINTARA.DAT. It
// lists the players of the month, edits one record at a time in a form
// (one day of the month's per-day fields at a time) and deletes records,
// keeping the file as it was before the last deletion in QUINTARA.OLD.
#pragma once

#include <cstdint>
#include <string_view>

#include "formats/league_records.h"

// Runs the editor on the installed platform (the local console and the
// current directory) until the sysop leaves it or a file operation fails.
// Returns the exit status: 0 when the sysop leaves (or there is nothing to
// edit), 1 after the error exit or when the data file is missing.
int RunRecordEditor();

// The values the form stores, from the text of a field. Numbers follow the
// numeric value of a text (a comma ends the number, halves round to even)
// and are clamped to what the record field holds: a score to 0 ..
// 922,337,203,685,477 (stored as the value times 10,000, any fraction to
// four places), a count to 0 .. 32,767.
Score ScoreFromText(std::string_view text);
int16_t CountFromText(std::string_view text);
