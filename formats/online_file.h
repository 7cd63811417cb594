// The who-is-online file QUINTARA.OLN: one 44-byte OnlineRec per node.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/league_records.h"

constexpr size_t kOnlineRecSize = 44;
constexpr int kOnlineSlots = 255;

std::string EncodeOnline(const OnlineRec& slot);
// Fewer than 44 bytes give an empty slot.
OnlineRec DecodeOnline(std::string_view bytes);
