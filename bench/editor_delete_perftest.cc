// zv_edit deleting one player from a large sparse player file (three
// players at the start, one at the end, zero bytes between: what a door
// leaves where it wrote a record far beyond the others), as the sysop runs
// it: the built zv_edit on a pseudo-terminal in a fresh directory, Del and
// Y on the first player. For each size: the time to the list, the time of
// the deletion (from Y to the list drawn again), the process's peak memory
// and processor time, the bytes it wrote, and the disk the new player file
// and its backup QUINTARA.OLD take.
//
//   editor_delete_perftest [--program=PATH] [megabytes ...]   (default 256 2048)
//
// --program runs another build's zv_edit (to compare two builds).

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "formats/league_records.h"
#include "formats/player_file.h"
#include "tests/caller_harness.h"

namespace {

namespace fs = std::filesystem;
using e2e::Now;

constexpr double kGoalPeakMb = 16.0;  // at every size: the memory does not grow with the file
constexpr double kPatience = 600.0;   // seconds for one step

std::string editorProgram = e2e::BinDir() + "/zv_edit";

std::string Record(const std::string& name) {
  PlayerRec p;
  p.PlayerName = name;
  p.MonthScore = 1234 * kScoreUnit;
  p.LastPlayed = "06-21-2026";
  for (size_t d = 1; d <= 31; ++d) p.HandsAllowed[d] = 3;
  return EncodePlayer(p);
}

uint64_t DiskBytes(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_blocks) * 512;
}

double Mb(double bytes) { return bytes / (1024.0 * 1024.0); }

// zv_edit on the sysop's terminal.
class Editor : public e2e::OnTerminal {
 public:
  explicit Editor(const std::string& dir) : OnTerminal({editorProgram}, dir) {}

  // Waits until the terminal shows `text` at (row, col).
  bool WaitFor(int row, int col, const std::string& text) {
    return terminal && terminal->WaitUntil(
                           [&] { return terminal->screen.RowText(row, col, static_cast<int>(text.size())) == text; },
                           kPatience);
  }

  void Type(const std::string& bytes) { terminal->Send(bytes); }
};

// One size; false when zv_edit did not do what it was asked.
bool RunSize(uint64_t megabytes, bool& withinGoal) {
  char name[] = "/tmp/quintara_edit_bench_XXXXXX";
  if (mkdtemp(name) == nullptr) {
    std::perror("mkdtemp");
    return false;
  }
  const std::string dir = name;
  fs::copy_file(e2e::BinDir() + "/QUINTARA.SLB", dir + "/QUINTARA.SLB");
  const uint64_t records = megabytes * 1024 * 1024 / kPlayerRecSize;
  const std::string data = dir + "/QUINTARA.DAT";
  e2e::WriteFile(data, Record("PLAYER ONE") + Record("PLAYER TWO") + Record("PLAYER THREE"));
  fs::resize_file(data, (records - 1) * kPlayerRecSize);
  {
    std::FILE* out = std::fopen(data.c_str(), "ab");
    std::string last = Record("PLAYER LAST");
    std::fwrite(last.data(), 1, last.size(), out);
    std::fclose(out);
  }

  bool ok = true;
  const double started = Now();
  Editor editor(dir);
  ok = ok && editor.WaitFor(8, 26, "PLAYER ONE");
  const double listed = Now();
  editor.Type("\x1b[3~");  // Del on the first player
  ok = ok && editor.WaitFor(20, 22, "Delete this player for good?");
  editor.Type("y");
  const double asked = Now();
  ok = ok && editor.WaitFor(8, 26, "PLAYER TWO");
  const double deleted = Now();
  editor.Type("\x1b");
  const int status = ok ? editor.Ended(kPatience).value_or(-1) : -1;
  const rusage& usage = editor.program.usage();
  ok = ok && status == 0;
  ok = ok && fs::file_size(data) == (records - 1) * kPlayerRecSize &&
       fs::file_size(dir + "/QUINTARA.OLD") == records * kPlayerRecSize;

  const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::printf("  %6llu MB file (%llu records):\n", static_cast<unsigned long long>(megabytes),
              static_cast<unsigned long long>(records));
  std::printf("    list shown after        %8.2f s\n", listed - started);
  std::printf("    deletion (Y to list)    %8.2f s\n", deleted - asked);
  std::printf("    processor time          %8.2f s\n", cpu);
  std::printf("    peak memory             %8.1f MB  (goal under %.0f MB)  %s\n", peakMb, kGoalPeakMb,
              bench::Verdict(peakMb < kGoalPeakMb));
  std::printf("    bytes written           %8.1f MB\n", Mb(static_cast<double>(usage.ru_oublock) * 512.0));
  std::printf("    QUINTARA.DAT on disk    %8.1f MB of %.1f MB\n", Mb(static_cast<double>(DiskBytes(data))),
              Mb(static_cast<double>(fs::file_size(data))));
  std::printf("    QUINTARA.OLD on disk    %8.1f MB of %.1f MB\n",
              Mb(static_cast<double>(DiskBytes(dir + "/QUINTARA.OLD"))),
              Mb(static_cast<double>(fs::file_size(dir + "/QUINTARA.OLD"))));
  if (!ok) std::printf("    zv_edit did not list, delete and end as asked (status %d)\n", status);
  withinGoal = withinGoal && peakMb < kGoalPeakMb;
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<uint64_t> sizes;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--program=", 0) == 0) {
      editorProgram = arg.substr(10);
    } else {
      sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    }
  }
  if (sizes.empty()) sizes = {256, 2048};
  std::printf("%s deleting the first of a sparse player file's players\n", editorProgram.c_str());
  bool ok = true, withinGoal = true;
  for (uint64_t mb : sizes) ok = RunSize(mb, withinGoal) && ok;
  return ok && withinGoal ? 0 : 1;
}
