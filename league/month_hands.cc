#include "league/month_hands.h"

#include <memory>
#include <optional>

#include "door/door_session.h"
#include "door/key_reading.h"
#include "door/output.h"
#include "door/sharing_retry.h"
#include "door/utilities.h"
#include "formats/hands_record.h"
#include "league/league_file_names.h"
#include "league/league_network.h"
#include "platform/env.h"
#include "platform/files.h"

void ShuffleMonth() {
  std::mt19937 rng = SeededHandsGenerator();
  ShuffleMonthWith(rng);
}

void ShuffleMonthWith(std::mt19937& rng) {
  ProcScope proc("ShuffleMonth", ProcScope::kReportOnly);
  std::string title = "Shuffling Hands For " + MonthName(0);
  DisplayAt(title, 14, 40 - static_cast<int>(title.size()) / 2, 14, 0);
  DisplayAt("Initializing Day : ", 16, 30, 15, -1);

  platform::FileSystem& files = *platform::env().files;
  std::string path = HandsFileName();
  // In multi-node operation no other node may read the file while it is
  // replaced: the exclusive open holds the old file until the new one has
  // taken its place.
  std::unique_ptr<platform::File> lock;
  if (Session.MultiNodeOn) {
    lock = Guarded([&] { return files.Open(path, platform::Access::kReadWrite, platform::Share::kExclusive); });
  }
  auto progress = [](int day) { DisplayAt(TwoWide(day), 16, 49, 14, -1); };
  // In a network of boards the month deals the network's hands when they
  // are here; the caller sees the same days go by.
  std::optional<std::string> network = NetworkMonthHands();
  std::string content;
  if (network) {
    for (int day = 1; day <= DaysInMonth(); ++day) progress(day);
    content = std::move(*network);
  } else {
    content = ShuffledMonth(DaysInMonth(), rng, progress);
  }
  // Written whole through a temporary file: a crash never leaves half a month.
  Guarded([&] { platform::ReplaceWholeFile(files, path, content); });
  lock.reset();
  MarkNetworkMonth(network.has_value(), content);

  DisplayAt("Finished...", 18, 35, 15, -1);
  TimeDelay(1, true);
}
