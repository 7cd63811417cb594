#include "league/league_files.h"

#include <limits>

#include "door/door_session.h"
#include "door/error_trap.h"
#include "door/utilities.h"
#include "formats/champ_file.h"
#include "league/league_file_names.h"
#include "platform/env.h"

using platform::Access;
using platform::File;
using platform::Share;

std::unique_ptr<File> OpenLeagueFile(const std::string& path, Access access, Share share) {
  return Guarded([&] { return platform::env().files->Open(path, access, share); });
}

void CloseLeagueFile(std::unique_ptr<File>& file) { file.reset(); }

bool LeagueFileExists(const std::string& path) {
  return Guarded([&] { return platform::env().files->Exists(path); });
}

void RemoveLeagueFile(const std::string& path) {
  Guarded([&] {
    if (platform::env().files->Exists(path)) platform::env().files->Remove(path);
  });
}

std::unique_ptr<File> OpenLeagueReader(const std::string& path) {
  if (!LeagueFileExists(path)) return nullptr;
  return Guarded([&]() -> std::unique_ptr<File> {
    try {
      return platform::env().files->Open(path, Access::kRead, SharedMode());
    } catch (const platform::RunTimeError& e) {
      // Removed by another node between the test and the open.
      if (e.number() == platform::kFileNotFound) return nullptr;
      throw;
    }
  });
}

bool ReadChampsFile(ChampRec& champs) {
  std::unique_ptr<File> file = OpenLeagueReader(ChampFileName());
  if (!file) return false;
  std::string bytes = Guarded([&] { return platform::ReadRecord(*file, 1, kChampRecSize); });
  CloseLeagueFile(file);
  if (bytes.size() != kChampRecSize) return false;
  champs = DecodeChamps(bytes);
  return true;
}

Score AddScores(Score a, Score b) {
  Score sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<Score>::max() : std::numeric_limits<Score>::min();
  }
  return sum;
}

Score DayChampBonus(const ChampRec& champs, int64_t recNo) {
  Score bonus = 0;
  if (recNo < 1) return bonus;
  for (int day = 1; day <= 31; ++day) {
    if (champs.DayChampRecNo[day] == recNo) bonus += 5000 * kScoreUnit;
  }
  return bonus;
}

std::string Field(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string RightAligned(std::string_view text, size_t width) {
  if (text.size() >= width) return std::string(text);
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string ScoreText(Score score) { return Dollar(ScoreDigits(score)); }
std::string PointsText(int64_t value) { return Dollar(NumberText(value)); }

std::string CountText(int64_t value) { return std::to_string(value); }

int HalfRoundedEven(int x) {
  int half = x / 2;
  if (x % 2 == 0) return half;
  // x / 2 lies halfway between two whole numbers: take the even one.
  int lower = x >= 0 ? half : half - 1;
  return lower % 2 == 0 ? lower : lower + 1;
}

std::string TodayDate() { return VisitDate(); }

std::string FitRight(std::string_view text, size_t width) {
  if (text.size() <= width) return RightAligned(text, width);
  std::string digits;
  for (char c : text) {
    if (c != ',') digits += c;
  }
  if (digits.size() <= width) return RightAligned(digits, width);
  return std::string(width, '*');
}
