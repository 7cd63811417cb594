// Tests: hands files made and read as the shuffle writes them.
#pragma once

#include <random>
#include <string>

#include "formats/hands_record.h"

// A month of `days` days of hands, shuffled from a fixed seed.
inline std::string MonthOfHands(int days, unsigned seed = 7) {
  std::mt19937 rng(seed);
  return ShuffledMonth(days, rng, [](int) {});
}

// Day `day`'s record of a hands file; an empty day where the file ends
// before it.
inline DayHands DayOf(const std::string& file, int day) {
  size_t at = static_cast<size_t>(day - 1) * kHandsRecordSize;
  return DecodeDayHands(at < file.size() ? file.substr(at, kHandsRecordSize) : std::string());
}
