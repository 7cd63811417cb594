// The long run of the many-node stress test (tests/multinode_stress.h):
// real doors on one directory in multi-node operation, several visits per
// node in each phase, two months' ends, a quarter of the doors killed at
// random moments. Prints the visits, nodes, kills and checks passed; the
// exit status is 1 when a check failed.
//
//   multinode_stress_perftest [--short] [--nodes N] [--seed S] [--verbose]
//
// Needs bin/quintara built beside it (cmake --build <dir> --target quintara).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/multinode_stress.h"

int main(int argc, char** argv) {
  stress::Options options = stress::LongForm();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--short") {
      options = stress::ShortForm();
    } else if (arg == "--nodes" && i + 1 < argc) {
      options.nodes = std::atoi(argv[++i]);
    } else if (arg == "--seed" && i + 1 < argc) {
      options.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else {
      std::fprintf(stderr, "usage: %s [--short] [--nodes N] [--seed S] [--verbose]\n", argv[0]);
      return 2;
    }
  }
  if (options.nodes < 1 || options.nodes > 250) {
    std::fprintf(stderr, "nodes: 1 to 250\n");
    return 2;
  }
  stress::Run run(options);
  stress::Report report = run.Go();
  std::printf("multi-node stress, seed %u: %s\n", options.seed, report.Text().c_str());
  return report.failures.empty() ? 0 : 1;
}
