#include "league/month_hands.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <set>
#include <stdexcept>
#include <string>

#include "door/door_session.h"
#include "door/key_reading.h"
#include "door/test_session.h"
#include "formats/hands_record.h"
#include "formats/test_hands_file.h"
#include "league/league_state.h"
#include "platform/fake_env.h"
#include "platform/test_caller_text.h"

namespace {

const char* const kHands = "QUINTARA.HND";
// A key that only ends a pause a key may cut short (the shuffle's closing
// pause).
const char* const kSkip = "\x01";

bool IsPermutation(const std::array<int16_t, kDealPositions>& hand) {
  std::set<int> cards(hand.begin() + 1, hand.end());
  return cards.size() == 52 && *cards.begin() == 1 && *cards.rbegin() == 52;
}

// A caller's visit on 15 June 2026 at noon, at the roll-over that writes
// the month's hands file.
class HandsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.clock.Set("06-15-2026", 12 * 3600.0);
    StartTestSession({.remote = true, .minutes = 180, .user = "ALICE TESTER"});
    fake.screen.SetWindow(1, 23);
    League.Today = 15;
    League.PlayDay = 15;
    fake.waiter.on_wait = [this](double) { OnWait(); };
  }

  // Keys the caller types, one each time the door waits for input.
  void Keys(std::initializer_list<std::string> keys) { script.insert(script.end(), keys); }

  // A month of hands written as ShuffleMonth writes it, from a fixed seed.
  void WriteMonth(int days, unsigned seed = 7) { fake.files.Put(kHands, MonthOfHands(days, seed)); }
  DayHands StoredDay(int day) { return DayOf(fake.files.Has(kHands) ? fake.files.Get(kHands) : std::string(), day); }

  platform::FakeEnv fake;

 private:
  void OnWait() {
    // A pause that no key may cut short waits its full time.
    if (Session.CurrentProc == "TimeDelay") return;
    if (!fake.link.IncomingEmpty()) return;
    if (script.empty()) throw std::runtime_error("the door waits for a key the test does not give");
    fake.link.PushIncoming(script.front());
    script.pop_front();
  }

  std::deque<std::string> script;
};

TEST_F(HandsFileTest, ShuffleWritesExactlyTheMonthsRecords) {
  const std::pair<const char*, int> months[] = {{"02-10-2026", 28}, {"02-10-2028", 29}, {"04-03-2026", 30}, {"01-20-2026", 31}};
  // A longer file of an earlier month is replaced, not overwritten in place.
  WriteMonth(31);
  for (const auto& [date, days] : months) {
    fake.clock.Set(date, 10 * 3600.0);
    Keys({kSkip});  // the closing pause
    ShuffleMonth();
    std::string file = fake.files.Get(kHands);
    ASSERT_EQ(file.size(), static_cast<size_t>(days) * 1166) << date;
    for (int d = 1; d <= days; ++d) {
      DayHands day = StoredDay(d);
      for (int h = 1; h <= 10; ++h) ASSERT_TRUE(IsPermutation(day.Cards[static_cast<size_t>(h)])) << date << " day " << d << " hand " << h;
      for (int p = 0; p < kDealPositions; ++p) ASSERT_EQ(day.Cards[0][static_cast<size_t>(p)], 0);
      for (int h = 0; h <= 10; ++h) ASSERT_EQ(day.Cards[static_cast<size_t>(h)][0], 0);
    }
    EXPECT_NE(StoredDay(1), StoredDay(2));
    EXPECT_NE(StoredDay(1).Cards[1], StoredDay(1).Cards[2]);
    EXPECT_FALSE(fake.files.Has("QUINTARA.HND.tmp"));
  }
}

TEST_F(HandsFileTest, ShuffleShowsItsProgress) {
  Keys({kSkip});
  ShuffleMonth();
  platform::TextScreen& s = fake.screen;
  // "Shuffling Hands For June" is 24 characters, centred from column 28.
  EXPECT_EQ(s.RowText(14, 28, 24), "Shuffling Hands For June");
  EXPECT_EQ(s.At(14, 28).attr, 0x0E);
  EXPECT_EQ(s.RowText(16, 30, 21), "Initializing Day : 30");
  EXPECT_EQ(s.At(16, 30).attr, 0x0F);
  EXPECT_EQ(s.At(16, 49).attr, 0x0E);
  EXPECT_EQ(s.RowText(18, 35, 11), "Finished...");
  std::string text = platform::CallerText(fake.link.sent());
  EXPECT_NE(text.find(" 1 2 3 4 5 6 7 8 910"), std::string::npos) << "each day number in two columns";
}

TEST_F(HandsFileTest, ShuffleWaitsForAnotherNodeHoldingTheFile) {
  Session.MultiNodeOn = true;
  WriteMonth(30);
  fake.files.HoldLock(kHands, 2);
  Keys({kSkip});
  ShuffleMonth();
  EXPECT_EQ(fake.files.Get(kHands).size(), 30u * 1166);
  EXPECT_EQ(Session.ShareRetries, 0);
  EXPECT_GE(fake.waiter.waited, 2.0);
}

}  // namespace
