// Test fixture for the league: fake platform, a fresh session and league,
// the built screen library, and one builder per league file format.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "door/door_session.h"
#include "door/run_visit.h"
#include "door/test_session.h"
#include "formats/champ_file.h"
#include "formats/online_file.h"
#include "formats/player_file.h"
#include "formats/summary_file.h"
#include "formats/test_league_files.h"
#include "league/league.h"
#include "platform/fake_env.h"
#include "platform/link.h"
#include "platform/mem_file_system.h"

namespace league_test {

inline Score Points(int64_t whole) { return whole * kScoreUnit; }

// A player of the month as play leaves it: `days` opened with all hands
// played, the given day scores, the month's total.
inline PlayerRec Player(const std::string& name, int64_t monthPoints, std::vector<std::pair<int, int64_t>> dayPoints = {},
                        int handsPerDay = 3) {
  PlayerRec p;
  p.PlayerName = name;
  p.MonthScore = Points(monthPoints);
  p.LastPlayed = std::string(10, ' ');
  for (int d = 1; d <= 31; ++d) p.HandsAllowed[d] = static_cast<int16_t>(handsPerDay);
  for (auto [day, points] : dayPoints) {
    p.DayScore[day] = Points(points);
    p.DayPlayed[day] = true;
    p.HandsPlayed[day] = static_cast<int16_t>(handsPerDay);
    ++p.DaysPlayed;
  }
  return p;
}

inline std::string SummaryFile(const std::vector<SummaryRec>& rows) {
  std::string out;
  for (const SummaryRec& s : rows) out += EncodeSummary(s);
  return out;
}

inline std::string OnlineFile(const std::vector<OnlineRec>& slots) {
  std::string out;
  for (const OnlineRec& s : slots) out += EncodeOnline(s);
  return out;
}

inline std::string BuiltLibrary() {
  std::ifstream in(std::string(QUINTARA_BIN_DIR) + "/QUINTARA.SLB", std::ios::binary);
  std::stringstream data;
  data << in.rdbuf();
  return data.str();
}

// A link that gathers, as the door's do, and notes how many file writes
// the league had made each time it wrote what it gathered.
class WriteCountingLink : public platform::NullLink {
 public:
  explicit WriteCountingLink(const platform::MemFileSystem& files) : files_(files) {}
  void Gather(std::string_view text) override { kept_.append(text); }
  bool Flush() override {
    if (!kept_.empty()) flushes.emplace_back(kept_, files_.writes());
    kept_.clear();
    return true;
  }
  void Close() override { Flush(); }
  std::vector<std::pair<std::string, int>> flushes;  // text, file writes before it

 private:
  const platform::MemFileSystem& files_;
  std::string kept_;
};

class LeagueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.clock.Set("06-15-2026", 12 * 3600.0);
    // A long visit, to 23:00: no time limit ends a test.
    StartTestSession({.remote = false, .minutes = 11 * 60, .user = "ALICE", .node = "1"});
    static const std::string library = BuiltLibrary();
    ASSERT_FALSE(library.empty()) << "QUINTARA.SLB is not built";
    env.files.Put("QUINTARA.SLB", library);
    env.screen.SetWindow(1, 23);
    League.Settings.HandsPerDay = 3;
    League.Today = 15;
    League.PlayDay = 15;
  }
  // Runs `body`, which must end the program.
  template <class F>
  bool Ends(F body) {
    try {
      RunVisit(body);
    } catch (const platform::ProgramExit&) {
      return true;
    }
    return false;
  }
  // Queues keys for the sysop to type, one each time the door waits for
  // input with an empty keyboard (the input routine drops keys typed before
  // its question). A test that waits on with no key left fails instead of
  // hanging.
  void Keys(const std::string& text) {
    pending_ += text;
    env.waiter.on_wait = [this](double) {
      if (!env.keyboard.Empty()) return;
      if (!pending_.empty()) {
        env.keyboard.PushChar(static_cast<uint8_t>(pending_.front()));
        pending_.erase(0, 1);
        idle_waits_ = 0;
      } else if (++idle_waits_ > 20000) {
        throw std::runtime_error("the door waits for a key the test does not give");
      }
    };
  }
  bool KeysUsed() const { return pending_.empty() && env.keyboard.Empty(); }
  std::string Row(int row, int col = 1, int len = 80) { return env.screen.RowText(row, col, len); }
  std::vector<PlayerRec> ReadPlayers() {
    std::vector<PlayerRec> out;
    std::string bytes = env.files.Get("QUINTARA.DAT");
    for (size_t off = 0; off + kPlayerRecSize <= bytes.size(); off += kPlayerRecSize) {
      out.push_back(DecodePlayer(std::string_view(bytes).substr(off, kPlayerRecSize)));
    }
    return out;
  }
  ChampRec ReadChamps() { return DecodeChamps(env.files.Get("QUINTARA.CHP")); }
  platform::FakeEnv env;

 private:
  std::string pending_;
  int idle_waits_ = 0;
};

}  // namespace league_test
