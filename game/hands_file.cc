#include "game/hands_file.h"

#include <memory>

#include "door/door_session.h"
#include "door/key_reading.h"
#include "door/output.h"
#include "door/sharing_retry.h"
#include "door/utilities.h"
#include "game/board_render.h"
#include "game/game_state.h"
#include "league/league_file_names.h"
#include "league/league_state.h"
#include "platform/clock.h"
#include "platform/coding.h"
#include "platform/env.h"
#include "platform/files.h"

namespace {

// The record of `day` as stored, or an empty text when the file or the
// record is missing.
std::string ReadDayRecord(int day) {
  platform::FileSystem& files = *platform::env().files;
  std::string path = HandsFileName();
  std::string record = Guarded([&] {
    if (!files.Exists(path)) return std::string();
    std::unique_ptr<platform::File> file = files.Open(path, platform::Access::kRead, SharedMode());
    return platform::ReadRecord(*file, static_cast<uint64_t>(day), kHandsRecordSize);
  });
  return record;
}

// Shuffles afresh every damaged hand of the day's record and writes the
// record back. The record is read again under the exclusive open, so that
// of two nodes finding the same damage only the first repairs it and both
// deal the same hands.
DayHands RepairDayRecord(int day) {
  platform::FileSystem& files = *platform::env().files;
  std::string path = HandsFileName();
  DayHands hands = Guarded([&] {
    std::unique_ptr<platform::File> file = files.Open(path, platform::Access::kReadWrite, ExclusiveMode());
    DayHands stored = DecodeDayHands(platform::ReadRecord(*file, static_cast<uint64_t>(day), kHandsRecordSize));
    bool changed = false;
    std::mt19937 rng = SeededHandsGenerator();
    DayHands fresh = OrderedHands();
    for (int h = 1; h <= kHandsPerDay; ++h) {
      if (IsCompleteHand(stored, h)) continue;
      ShuffleDay(fresh, rng);
      stored.Cards[static_cast<size_t>(h)] = fresh.Cards[static_cast<size_t>(h)];
      changed = true;
    }
    // The unused words hold 0 in every record written.
    stored.Cards[0].fill(0);
    for (auto& hand : stored.Cards) hand[0] = 0;
    if (changed) platform::WriteRecord(*file, static_cast<uint64_t>(day), EncodeDayHands(stored));
    return stored;
  });
  return hands;
}

}  // namespace

void PrepareHand() {
  ProcScope proc("StartHand", ProcScope::kReportOnly);
  int day = League.PlayDay;
  int handNumber = HandNumberFor(League.Player.HandsPlayed[static_cast<size_t>(day >= 1 && day <= 31 ? day : 0)]);
  DayHands hands;
  if (day >= 1) {
    hands = DecodeDayHands(ReadDayRecord(day));
    if (!IsCompleteHand(hands, handNumber)) hands = RepairDayRecord(day);
  }

  DisplayAt("Shuffling", 18, 10, 15, 0);
  HandState& hand = Game.Hand;
  hand.Deck[0] = DeckEntry{};
  for (int p = 1; p <= kCardsInPack; ++p) {
    if (p % 10 == 1 && p <= 41) DisplayHere(".", 14, 0);
    DeckEntry card = DecodeCard(hands.Cards[static_cast<size_t>(handNumber)][static_cast<size_t>(p)], Session.ColorMode);
    card.Spare = 0;
    hand.Deck[static_cast<size_t>(p)] = card;
  }
  DisplayHere("Done!", 15, -1);
  TimeDelay(1, false);
  DisplayAt(std::string(19, ' '), 18, 10, -1, -1);
}

void DealFirstCards() {
  HandState& hand = Game.Hand;
  DisplayAt("Dealing Cards", 18, 12, 15, 0);
  DisplayHere("...", 14, -1);
  if (Game.RedrawOnly) {
    RedrawBoard();
  } else {
    for (int c = 1; c <= 4; ++c) {
      hand.Push(c, c);
      DrawCard(c, CardRow(c), CardCol(1), false, false);
    }
    hand.StockLeft = 48;
    hand.NextDeal = 5;
  }
  ShowStock();
  DisplayAt(std::string(16, ' '), 18, 12, 15, 0);
}

void DealRound() {
  HandState& hand = Game.Hand;
  if (hand.StockLeft <= 0) return;
  for (int c = 1; c <= 4; ++c) {
    if (!hand.Push(c, hand.NextDeal)) continue;
    int n = hand.Count(c);
    DrawCard(hand.NextDeal, CardRow(c), CardCol(n), n > 1, false);
    ++hand.NextDeal;
  }
  hand.StockLeft = static_cast<int16_t>(hand.StockLeft - 4);
  ShowStock();
}
