// Who is online: each node keeps one slot of QUINTARA.OLN describing its
// caller, and any caller can list every slot.
#include <memory>

#include "door/door_session.h"
#include "door/line_editor.h"
#include "door/output.h"
#include "door/screen_display.h"
#include "door/sharing_retry.h"
#include "door/utilities.h"
#include "formats/online_file.h"
#include "league/league.h"
#include "league/league_file_access.h"
#include "league/league_file_names.h"
#include "league/league_text.h"
#include "screens/screen_names.h"

using platform::Access;
using platform::File;

namespace {

// The node's slot, 0 when the node number names none (0, not a number, or
// beyond the file's slots): such a node's visit goes on without a slot.
int NodeSlot() {
  std::string node = Trim(Session.NodeNumber);
  if (node.empty()) return 1;
  int64_t n = NumericValueRounded(node);
  return n >= 1 && n <= kOnlineSlots ? static_cast<int>(n) : 0;
}

void FillSlot(const PlayerRec& player, OnlineRec& slot, int16_t status) {
  int day = League.OnlineDay;
  bool inRange = day >= 1 && day <= 31;
  slot.OnlineStatus = status;
  slot.PlayerName = player.PlayerName;
  slot.TodayScore = inRange ? player.DayScore[day] : 0;
  slot.HandsAllowed = inRange ? player.HandsAllowed[day] : 0;
  slot.HandsPlayed = inRange ? player.HandsPlayed[day] : 0;
}

void WriteSlot(const PlayerRec& player, OnlineRec& slot, int16_t status) {
  int n = NodeSlot();
  if (!League.OnlineFile || n == 0) return;
  FillSlot(player, slot, status);
  std::string bytes = EncodeOnline(slot);
  File& file = *League.OnlineFile;
  Guarded([&] { platform::WriteRecord(file, static_cast<uint64_t>(n), bytes); });
}

void ShowSlotLine(int n, int row, const OnlineRec& slot) {
  DisplayAt(FormatRank(n, 1, 0), row, 38, 12, -1);
  DisplayAt(Field(slot.PlayerName, 22), row, 45, 15, -1);
  int countColor = slot.OnlineStatus == 1 ? 15 : 8;
  DisplayAt(CountText(slot.HandsPlayed), row, 69, countColor, -1);
  DisplayHere("/", 12, -1);
  DisplayHere(CountText(slot.HandsAllowed), countColor, -1);
  DisplayAt(FitRight(ScoreText(slot.TodayScore), 7), row, 74, 15, -1);
}

// Blanks the list's fields on rows 8 to 20 for the next page. The counts'
// field is five wide: "10/10" fills it.
void BlankSlotLines() {
  for (int row = 8; row <= 20; ++row) {
    DisplayAt(std::string(4, ' '), row, 39, -1, -1);
    DisplayAt(std::string(22, ' '), row, 45, -1, -1);
    DisplayAt(std::string(5, ' '), row, 69, -1, -1);
    DisplayAt(std::string(7, ' '), row, 74, -1, -1);
  }
}

constexpr uint64_t kOnlineFileSize = static_cast<uint64_t>(kOnlineRecSize) * kOnlineSlots;

bool OnlineFileWhole() {
  std::unique_ptr<File> file = OpenLeagueReader(OnlineFileName());
  if (!file) return false;
  uint64_t size = Guarded([&] { return file->Size(); });
  CloseLeagueFile(file);
  return size >= kOnlineFileSize;
}

// Writes the 255 empty slots in one write, in place: nodes mid-visit keep
// the file open and go on writing their slots into it afterwards. With
// `onlyWhenShort`, a file that already has all its slots is left alone.
void CreateOnlineFile(OnlineRec& slot, bool onlyWhenShort) {
  std::unique_ptr<File> file = OpenLeagueFile(OnlineFileName(), Access::kReadWrite, ExclusiveMode());
  uint64_t size = Guarded([&] { return file->Size(); });
  if (!onlyWhenShort || size < kOnlineFileSize) {
    slot = OnlineRec{};
    slot.PlayerName = std::string(30, ' ');
    std::string one = EncodeOnline(slot);
    std::string all;
    all.reserve(kOnlineFileSize);
    for (int n = 0; n < kOnlineSlots; ++n) all += one;
    Guarded([&] {
      file->WriteAt(0, all);
      if (file->Size() > all.size()) file->Truncate(all.size());
    });
  }
  CloseLeagueFile(file);
}

}  // namespace

void OnLineCreate(PlayerRec& player, OnlineRec& slot) {
  (void)player;
  ProcScope proc("OnLineCreate");
  CreateOnlineFile(slot, false);
}

void OnLineLogIn(PlayerRec& player, OnlineRec& slot) {
  ProcScope proc("OnLineLogIn");
  League.OnlineDay = TodayDay();
  if (NodeSlot() == 0) return;
  // A missing file, or one a stopped node left without all its slots, is
  // made afresh; the test is repeated under the exclusive open, so two
  // nodes logging in at once make it once.
  if (!OnlineFileWhole()) {
    ProcScope create("OnLineCreate");
    CreateOnlineFile(slot, true);
  }
  League.OnlineFile = OpenLeagueFile(OnlineFileName(), Access::kReadWrite, SharedMode());
  WriteSlot(player, slot, 1);
}

void OnLineUpDate(PlayerRec& player, OnlineRec& slot) {
  ProcScope proc("OnLineUpDate");
  WriteSlot(player, slot, 1);
}

void OnLineLogOut(PlayerRec& player, OnlineRec& slot) {
  ProcScope proc("OnLineLogOut");
  WriteSlot(player, slot, 2);
  League.OnlineFile.reset();
}

void OnLineDisplay(OnlineRec& slot) {
  ProcScope proc("OnLineDisplay");
  // A node without a slot has no file open: the list is read through an
  // open of its own.
  std::shared_ptr<File> file = League.OnlineFile;
  if (!file) {
    if (!LeagueFileExists(OnlineFileName())) return;
    file = OpenLeagueFile(OnlineFileName(), Access::kReadWrite, SharedMode());
  }
  DisplayHere("", -1, 0);
  ClearLine(6, 38, 22);
  DisplayScreen(screens::kWhoIsOnline, false);
  for (int n = 1; n <= kOnlineSlots; ++n) {
    int row = 7 + (n - 1) % 13 + 1;
    slot = DecodeOnline(Guarded([&] { return platform::ReadRecord(*file, static_cast<uint64_t>(n), kOnlineRecSize); }));
    ShowSlotLine(n, row, slot);
    if (n % 13 == 0 && n < kOnlineSlots) {
      if (Upper(GetKey(kLettersDigits)) == "A") {
        return;
      }
      BlankSlotLines();
    }
  }
  GetKey(kLettersDigits);
}
