#include "formats/hands_record.h"

#include "platform/clock.h"
#include "platform/coding.h"
#include "platform/env.h"

namespace {

size_t WordOffset(int position, int hand) { return 2 * (static_cast<size_t>(position) * (kHandsPerDay + 1) + static_cast<size_t>(hand)); }

}  // namespace

// The time of day alone would make a month's deals guessable from the
// second of the shuffle: the system's entropy source is mixed in.
std::mt19937 SeededHandsGenerator() {
  double now = platform::env().clock->SecondsSinceMidnight();
  auto micro = static_cast<uint64_t>(now * 1e6);
  std::random_device device;
  std::seed_seq seed{static_cast<uint32_t>(micro), static_cast<uint32_t>(micro >> 32), device(), device(), device(),
                     device()};
  return std::mt19937(seed);
}

std::string EncodeDayHands(const DayHands& day) {
  std::string record(kHandsRecordSize, '\0');
  for (int p = 0; p < kDealPositions; ++p) {
    for (int h = 0; h <= kHandsPerDay; ++h) {
      platform::PutInt16(record, WordOffset(p, h), day.Cards[static_cast<size_t>(h)][static_cast<size_t>(p)]);
    }
  }
  return record;
}

DayHands DecodeDayHands(std::string_view record) {
  DayHands day;
  for (int p = 0; p < kDealPositions; ++p) {
    for (int h = 0; h <= kHandsPerDay; ++h) {
      size_t offset = WordOffset(p, h);
      if (offset + 2 > record.size()) return day;
      day.Cards[static_cast<size_t>(h)][static_cast<size_t>(p)] = platform::GetInt16(record, offset);
    }
  }
  return day;
}

bool IsCompleteHand(const DayHands& day, int hand) {
  if (hand < 1 || hand > kHandsPerDay) return false;
  std::array<bool, kCardsInPack + 1> seen{};
  for (int p = 1; p <= kCardsInPack; ++p) {
    int card = day.Cards[static_cast<size_t>(hand)][static_cast<size_t>(p)];
    if (!IsCardNumber(card) || seen[static_cast<size_t>(card)]) return false;
    seen[static_cast<size_t>(card)] = true;
  }
  return true;
}

bool IsCompleteMonth(std::string_view content, int days) {
  if (days < 1 || content.size() != kHandsRecordSize * static_cast<size_t>(days)) return false;
  for (int d = 0; d < days; ++d) {
    DayHands day = DecodeDayHands(content.substr(kHandsRecordSize * static_cast<size_t>(d), kHandsRecordSize));
    for (int h = 1; h <= kHandsPerDay; ++h) {
      if (!IsCompleteHand(day, h)) return false;
    }
  }
  return true;
}

int HandNumberFor(int handsPlayed) {
  int wrapped = (handsPlayed - 1) % kHandsPerDay;
  if (wrapped < 0) wrapped += kHandsPerDay;
  return wrapped + 1;
}

DayHands OrderedHands() {
  DayHands hands;
  for (int h = 1; h <= kHandsPerDay; ++h) {
    for (int p = 1; p <= kCardsInPack; ++p) hands.Cards[static_cast<size_t>(h)][static_cast<size_t>(p)] = static_cast<int16_t>(p);
  }
  return hands;
}

void ShuffleDay(DayHands& hands, std::mt19937& rng) {
  std::uniform_int_distribution<int> draw(0, kCardsInPack - 1);
  for (int h = 1; h <= kHandsPerDay; ++h) {
    auto& hand = hands.Cards[static_cast<size_t>(h)];
    for (int pass = 0; pass < 3; ++pass) {
      for (int l = 1; l <= kCardsInPack; ++l) {
        int r = draw(rng) + 1;
        std::swap(hand[static_cast<size_t>(l)], hand[static_cast<size_t>(r)]);
      }
    }
  }
}

