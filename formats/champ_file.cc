#include "formats/champ_file.h"

#include <limits>

#include "platform/coding.h"

using namespace platform;

namespace {
constexpr size_t kLastMonthName = 0;
constexpr size_t kLastMonthScore = 30;
constexpr size_t kLastMonthDate = 34;
constexpr size_t kReserved1 = 44;
constexpr size_t kAllTimeName = 46;
constexpr size_t kAllTimeScore = 76;
constexpr size_t kAllTimeDate = 80;
constexpr size_t kReserved2 = 90;
constexpr size_t kDayChampRecNo = 92;
constexpr size_t kDayChampName = 156;
constexpr size_t kDayChampScore = 1116;
constexpr size_t kLastDay = 1372;
constexpr size_t kNameWidth = 30;
}  // namespace

std::string EncodeChamps(const ChampRec& c) {
  std::string out(kChampRecSize, '\0');
  PutText(out, kLastMonthName, kNameWidth, c.LastMonthName);
  PutInt32(out, kLastMonthScore, c.LastMonthScore);
  PutText(out, kLastMonthDate, 10, c.LastMonthDate);
  PutInt16(out, kReserved1, c.Reserved1);
  PutText(out, kAllTimeName, kNameWidth, c.AllTimeName);
  PutInt32(out, kAllTimeScore, c.AllTimeScore);
  PutText(out, kAllTimeDate, 10, c.AllTimeDate);
  PutInt16(out, kReserved2, c.Reserved2);
  for (int d = 0; d < 32; ++d) {
    int32_t recNo = c.DayChampRecNo[d];
    uint16_t stored = recNo > 0 && recNo <= 65535 ? static_cast<uint16_t>(recNo) : 0;
    PutInt16(out, kDayChampRecNo + 2 * d, static_cast<int16_t>(stored));
    PutText(out, kDayChampName + kNameWidth * d, kNameWidth, c.DayChampName[d]);
    PutInt64(out, kDayChampScore + 8 * d, c.DayChampScore[d]);
  }
  PutInt16(out, kLastDay, c.LastDay);
  return out;
}

ChampRec DecodeChamps(std::string_view in) {
  ChampRec c;
  if (in.size() < kChampRecSize) return c;
  c.LastMonthName = GetText(in, kLastMonthName, kNameWidth);
  c.LastMonthScore = GetInt32(in, kLastMonthScore);
  c.LastMonthDate = GetText(in, kLastMonthDate, 10);
  c.Reserved1 = GetInt16(in, kReserved1);
  c.AllTimeName = GetText(in, kAllTimeName, kNameWidth);
  c.AllTimeScore = GetInt32(in, kAllTimeScore);
  c.AllTimeDate = GetText(in, kAllTimeDate, 10);
  c.Reserved2 = GetInt16(in, kReserved2);
  for (int d = 0; d < 32; ++d) {
    c.DayChampRecNo[d] = static_cast<uint16_t>(GetInt16(in, kDayChampRecNo + 2 * d));
    c.DayChampName[d] = GetText(in, kDayChampName + kNameWidth * d, kNameWidth);
    c.DayChampScore[d] = GetInt64(in, kDayChampScore + 8 * d);
  }
  c.LastDay = GetInt16(in, kLastDay);
  return c;
}

int32_t ChampPoints(Score score) {
  Score points = score / kScoreUnit;
  if (points > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (points < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(points);
}
