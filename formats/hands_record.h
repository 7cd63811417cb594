// The record of the month's hands file (QUINTARA.HND): one 1166-byte record
// per day of the month, ten shuffled hands per day. The codec, the check of
// a hand and the month's shuffle, with nothing of the door under them, so
// the network's tools share them with the door.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

// The file's name: the game file name (formats/file_names.h) and ".HND".
constexpr std::string_view kHandsFileExtension = ".HND";
std::string HandsFileName(std::string_view game);

constexpr int kCardsInPack = 52;
constexpr int kHandsPerDay = 10;
constexpr int kDealPositions = 53;  // 0 to 52; position 0 is not used
constexpr size_t kHandsRecordSize = 2 * kDealPositions * (kHandsPerDay + 1);  // 1166

// True for the card numbers a hand can hold (1 to 52).
inline bool IsCardNumber(int cardNumber) { return cardNumber >= 1 && cardNumber <= kCardsInPack; }

// One day's record: Cards[h][p] is the card number at deal position p of
// hand h (h 1 to 10, p 1 to 52); hand 0 and position 0 hold 0.
struct DayHands {
  std::array<std::array<int16_t, kDealPositions>, kHandsPerDay + 1> Cards{};
  bool operator==(const DayHands&) const = default;
};

// The record's bytes: 53 groups (one per deal position) of 11 words.
std::string EncodeDayHands(const DayHands& day);
// A record of fewer than 1166 bytes decodes as far as it goes; the rest is 0.
DayHands DecodeDayHands(std::string_view record);

// True when hand h (1 to 10) holds every card number 1 to 52 exactly once.
bool IsCompleteHand(const DayHands& day, int hand);
// True when `content` is a whole month of `days` records (no more, no less)
// and every hand of every day is complete.
bool IsCompleteMonth(std::string_view content, int days);

// The record's hand for a day's hand count: 1 to 10 as they are; a count
// outside that range (a hand-edited record) wraps round into it, so it
// never reaches outside the record.
int HandNumberFor(int handsPlayed);

// Ten hands in order (card n at position n), the start of a month's shuffle.
DayHands OrderedHands();
// One day's shuffle: for each hand, three passes that swap every position
// with a uniformly drawn one. Continues from the arrangement it is given.
void ShuffleDay(DayHands& hands, std::mt19937& rng);
// The whole month's file content: `days` records, each day's shuffle
// continuing from the previous day's arrangement. `progress` is called with
// each day number before it is shuffled.
template <class Progress>
std::string ShuffledMonth(int days, std::mt19937& rng, Progress&& progress) {
  DayHands hands = OrderedHands();
  std::string content;
  content.reserve(kHandsRecordSize * static_cast<size_t>(days > 0 ? days : 0));
  for (int d = 1; d <= days; ++d) {
    progress(d);
    ShuffleDay(hands, rng);
    content += EncodeDayHands(hands);
  }
  return content;
}

// A generator for a month's shuffle, seeded from the time of day (to the
// microsecond) mixed with the system's entropy source: a whole month of
// deals must not be guessable from the second at which it was shuffled.
std::mt19937 SeededHandsGenerator();
