// The month's shuffle: how evenly it spreads the cards over the deal
// positions (a chi-square statistic over card x position counts), and how
// long ShuffleMonth takes for a 31-day month against the in-memory
// platform, beside its goal of 50 ms.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "door/door_session.h"
#include "door/test_session.h"
#include "game/game_state.h"
#include "game/hands_file.h"
#include "league/league_state.h"
#include "platform/fake_env.h"

namespace {

double Milliseconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Upper tail of the chi-square distribution, Wilson-Hilferty approximation.
double ChiSquareTail(double statistic, double dof) {
  double z = (std::cbrt(statistic / dof) - (1.0 - 2.0 / (9.0 * dof))) / std::sqrt(2.0 / (9.0 * dof));
  return 0.5 * std::erfc(z / std::sqrt(2.0));
}

void Uniformity(int months) {
  std::mt19937 rng(20260615);
  std::vector<std::vector<long>> counts(53, std::vector<long>(53, 0));
  std::vector<std::vector<long>> firstDay(53, std::vector<long>(53, 0));
  long hands = 0;
  long firstDayHands = 0;
  for (int m = 0; m < months; ++m) {
    std::string month = ShuffledMonth(31, rng, [](int) {});
    for (int d = 1; d <= 31; ++d) {
      DayHands day = DecodeDayHands(std::string_view(month).substr(static_cast<size_t>(d - 1) * kHandsRecordSize, kHandsRecordSize));
      for (int h = 1; h <= kHandsPerDay; ++h) {
        for (int p = 1; p <= 52; ++p) {
          int card = day.Cards[static_cast<size_t>(h)][static_cast<size_t>(p)];
          ++counts[static_cast<size_t>(card)][static_cast<size_t>(p)];
          if (d == 1) ++firstDay[static_cast<size_t>(card)][static_cast<size_t>(p)];
        }
        ++hands;
        if (d == 1) ++firstDayHands;
      }
    }
  }
  auto report = [](const char* what, const std::vector<std::vector<long>>& cells, long n) {
    double expected = static_cast<double>(n) / 52.0;
    double statistic = 0;
    for (int c = 1; c <= 52; ++c)
      for (int p = 1; p <= 52; ++p) {
        double diff = static_cast<double>(cells[static_cast<size_t>(c)][static_cast<size_t>(p)]) - expected;
        statistic += diff * diff / expected;
      }
    double dof = 51.0 * 51.0;
    std::printf("%-34s hands %8ld  chi-square %9.1f  dof %.0f  p %.3f\n", what, n, statistic, dof, ChiSquareTail(statistic, dof));
  };
  report("card x position, all days:", counts, hands);
  report("card x position, first day only:", firstDay, firstDayHands);
}

void Timing(int runs) {
  platform::FakeEnv fake;
  fake.clock.Set("01-01-2026", 10 * 3600.0);
  StartTestSession({.remote = false, .minutes = 60});
  double best = 1e9;
  double total = 0;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    ShuffleMonth();
    double ms = Milliseconds(std::chrono::steady_clock::now() - start);
    best = std::min(best, ms);
    total += ms;
  }
  // The closing one-second pause runs on the fake clock and costs nothing.
  std::printf("ShuffleMonth, 31 days (%zu bytes): best %.2f ms, mean %.2f ms over %d runs; goal 50 ms\n",
              fake.files.Get("QUINTARA.HND").size(), best, total / runs, runs);
}

}  // namespace

int main(int argc, char** argv) {
  int months = argc > 1 ? std::atoi(argv[1]) : 200;
  Uniformity(months);
  Timing(20);
  return 0;
}
