// The monthly summary file QUINTARA.RES: one 114-byte SummaryRec per player
// of last month with a positive score.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/league_records.h"

// The file's name: the game file name (formats/file_names.h) and ".RES".
constexpr std::string_view kSummaryFileExtension = ".RES";
std::string SummaryFileName(std::string_view game);

constexpr size_t kSummaryRecSize = 114;
constexpr size_t kDaysWonWidth = 62;

std::string EncodeSummary(const SummaryRec& summary);
// Fewer than 114 bytes give an empty record.
SummaryRec DecodeSummary(std::string_view bytes);

// The number of days in a DaysWon text: two-digit numbers read from the
// start, counted while each is above 0.
int CountDaysWon(std::string_view daysWon);
