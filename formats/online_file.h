// The who-is-online file QUINTARA.OLN: one 44-byte OnlineRec per node.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/league_records.h"

// The file's name: the game file name (formats/file_names.h) and ".OLN".
constexpr std::string_view kOnlineFileExtension = ".OLN";
std::string OnlineFileName(std::string_view game);

constexpr size_t kOnlineRecSize = 44;
constexpr int kOnlineSlots = 255;

std::string EncodeOnline(const OnlineRec& slot);
// Fewer than 44 bytes give an empty slot.
OnlineRec DecodeOnline(std::string_view bytes);
