// ZV_EDIT: the sysop's editor for the player data file QUINTARA.DAT. It
// lists the players of the month, edits one record at a time in a form
// (one day of the month's per-day fields at a time) and deletes records,
// keeping the file as it was before the last deletion in QUINTARA.OLD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/league_records.h"

// Runs the editor on the installed platform (the local console and the
// current directory) until the sysop leaves it or a file operation fails.
// Returns the exit status: 0 when the sysop leaves (or there is nothing to
// edit), 1 after the error exit or when the data file is missing.
int RunRecordEditor();

// Why the form refuses `text` for field 1 to 11 (its row, its width and its
// kind stand in the editor's table of fields), or "" when it takes it. A
// score or a count takes digits only, from 0 to the most the record and
// the field hold; the date a date of the calendar as MM-DD-YYYY; the name
// and the played flag take what the field shows. The text names the field
// and what it takes, for the message row under the form.
std::string FieldRefusal(int field, std::string_view text);

// The values the form stores, from the text of a field that FieldRefusal
// takes. Numbers follow the numeric value of a text (a comma ends the
// number, halves round to even) and are clamped to what the record field
// holds: a score to 0 .. 922,337,203,685,477 (stored as the value times
// 10,000, any fraction to four places), a count to 0 .. 32,767.
Score ScoreFromText(std::string_view text);
int16_t CountFromText(std::string_view text);
