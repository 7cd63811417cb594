// The champions file QUINTARA.CHP: one 1374-byte ChampRec.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/league_records.h"

// The file's name: the game file name (formats/file_names.h) and ".CHP".
constexpr std::string_view kChampFileExtension = ".CHP";
std::string ChampFileName(std::string_view game);

constexpr size_t kChampRecSize = 1374;

std::string EncodeChamps(const ChampRec& champs);
// Fewer than 1374 bytes give an empty record.
ChampRec DecodeChamps(std::string_view bytes);

// A monthly score (fixed-point) as the whole points the champions file
// holds, the nearest value an int32 holds when it does not fit.
int32_t ChampPoints(Score score);
