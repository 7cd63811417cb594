// The short run of the many-node stress test: sixteen real doors at once on
// one directory through the league's first run, a new day and a new month,
// with doors killed and callers hanging up; the league's files checked
// after each step (tests/multinode_stress.h). The long run is
// bench/multinode_stress_perftest.cc.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/multinode_stress.h"

namespace {

TEST(MultiNodeStress, SixteenNodesThroughTheFirstRunANewDayAndANewMonth) {
  stress::Run run(stress::ShortForm());
  stress::Report report = run.Go();
  std::printf("%s\n", report.Text().c_str());
  EXPECT_TRUE(report.failures.empty()) << report.Text();
  EXPECT_GE(report.visits, 16 * 3);
  EXPECT_GT(report.killed, 0);
  EXPECT_GT(report.ended, 0);
}

}  // namespace
