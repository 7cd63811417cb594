// Shared fixture of the card game's tests: the platform fakes, a caller on
// the line, the real screen library, a scripted caller and helpers that lay
// out decks and boards.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "door/door_session.h"
#include "door/key_reading.h"
#include "door/test_session.h"
#include "formats/test_screen_library.h"
#include "game/board.h"
#include "game/cards.h"
#include "game/game_state.h"
#include "game/main_flow.h"
#include "league/league_state.h"
#include "platform/fake_env.h"

namespace game_test {

// Thrown when the door waits for a key and the script has none left.
struct ScriptExhausted {};

// A key that only ends a pause which a key may cut short (the milestone
// and hand-won notices); anywhere else it is ignored.
inline const std::string kSkip = "\x01";

// Card number of a card named like "7H", "TD", "AS" (rank, then suit).
inline int CardNo(const std::string& name) {
  const std::string ranks = "23456789TJQKA";
  const std::string suits = "HDCS";
  int rank = static_cast<int>(ranks.find(name.at(0))) + 2;
  int suit = static_cast<int>(suits.find(name.at(1)));
  return 13 * suit + (rank == 14 ? 13 : rank - 1);
}

// A caller's visit in the middle of the game, on `fake`'s clock at noon on
// June 15th: `visit` started, the game's identity, the console's window,
// the league on day 15 and its caller ALICE TESTER with three hands a day.
inline void StartGameVisit(platform::FakeEnv& fake, const TestSession& visit) {
  fake.clock.Set("06-15-2026", 12 * 3600.0);
  StartTestSession(visit);
  SetGameIdentity();
  fake.screen.SetWindow(1, 23);
  League.Today = 15;
  League.PlayDay = 15;
  League.OnlineDay = 15;
  PlayerRec& player = League.Player;
  player.PlayerName = "ALICE TESTER";
  player.LastPlayed = "          ";
  for (int d = 1; d <= 31; ++d) player.HandsAllowed[static_cast<size_t>(d)] = 3;
}

class GameTest : public ::testing::Test {
 public:
  void SetUp() override {
    StartGameVisit(fake, {.remote = true, .minutes = 180});
    Hooks.ExitSequence = [this] { exitReasons.push_back(static_cast<int>(Session.ExitReason)); };
    fake.waiter.on_wait = [this](double) { OnWait(); };
  }

  void LoadScreenLibrary() {
    std::string slb = BuiltLibrary();
    ASSERT_FALSE(slb.empty()) << "the screen library is built beside the programs";
    fake.files.Put("QUINTARA.SLB", slb);
  }

  // Keys the caller types, one each time the door waits for input.
  void Keys(std::initializer_list<std::string> keys) {
    for (const std::string& k : keys) script.push_back(k);
  }
  void Keys(const std::vector<std::string>& keys) {
    for (const std::string& k : keys) script.push_back(k);
  }

  // The deck's deal positions 1.. from card names; the rest of the pack
  // follows in card-number order.
  void SetDeck(const std::vector<std::string>& cards) {
    HandState& hand = Game.Hand;
    hand.Deck = {};
    bool used[53] = {};
    size_t p = 1;
    for (const std::string& name : cards) {
      int n = CardNo(name);
      used[n] = true;
      hand.Deck[p++] = DecodeCard(n, Session.ColorMode);
    }
    for (int n = 1; n <= 52; ++n)
      if (!used[n]) hand.Deck[p++] = DecodeCard(n, Session.ColorMode);
  }
  // Columns 1 to 4 from deal positions (bottom first); the counters are
  // made consistent with them: whatever is neither on the board nor in the
  // stock counts as discarded.
  void SetBoard(const std::vector<std::vector<int>>& columns, int stockLeft) {
    HandState& hand = Game.Hand;
    hand.ClearBoard();
    int onBoard = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
      for (int p : columns[c]) {
        hand.Push(static_cast<int>(c) + 1, p);
        ++onBoard;
      }
    }
    hand.StockLeft = static_cast<int16_t>(stockLeft);
    hand.NextDeal = static_cast<int16_t>(53 - stockLeft);
    hand.Discards = static_cast<int16_t>(52 - stockLeft - onBoard);
    hand.CursorColumn = 1;
  }

  Score DayScore() const { return League.Player.DayScore[static_cast<size_t>(League.PlayDay)]; }

  platform::FakeEnv fake;
  std::deque<std::string> script;
  std::vector<int> exitReasons;
  // Called with each key just before the caller types it.
  std::function<void(const std::string&)> onKey;
  // The first broken board invariant seen at any wait for a key.
  std::string brokenInvariant;

 private:
  void OnWait() {
    if (brokenInvariant.empty()) {
      std::string broken = CheckBoardInvariants(Game.Hand);
      if (!broken.empty()) brokenInvariant = broken;
    }
    // A pause that no key may cut short waits its full time.
    if (Session.CurrentProc == "TimeDelay") return;
    if (!fake.link.IncomingEmpty()) return;
    if (script.empty()) throw ScriptExhausted{};
    std::string key = script.front();
    script.pop_front();
    if (onKey) onKey(key);
    fake.link.PushIncoming(key);
  }
};

}  // namespace game_test
