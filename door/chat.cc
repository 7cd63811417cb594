#include "door/chat.h"

#include <optional>
#include <string>

#include "door/caller_line.h"
#include "door/door_session.h"
#include "door/key_reading.h"
#include "door/local_keys.h"
#include "door/output.h"
#include "door/screen_display.h"
#include "door/time_budget.h"
#include "platform/env.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"
#include "screens/screen_names.h"

namespace {

const char kEsc = 27;

platform::TextScreen& Screen() { return *platform::env().screen; }

// One of the two writing areas of the chat window.
struct ChatArea {
  int firstRow;
  int lastRow;
  int rowStart;  // the column an erase treats as the start of a row
  int fg;
  const char* sequence;
  int row;
  int col;
};

void BlankChatArea(const ChatArea& area) {
  for (int r = area.firstRow; r <= area.lastRow; ++r) DisplayAt(std::string(43, ' '), r, 20, -1, -1);
}

void ChatWrite(ChatArea& area, char c) {
  if (c == '\r') {
    ++area.row;
    area.col = 19;
    c = ' ';
  }
  if (area.col > 61) {
    ++area.row;
    area.col = 20;
  }
  if (area.row > area.lastRow) {
    BlankChatArea(area);
    area.row = area.firstRow;
    area.col = 20;
  }
  platform::TextScreen& screen = Screen();
  screen.SetCursor(area.row, area.col);
  screen.SetColor(area.fg, 0);
  screen.WriteDirect(area.row, area.col, std::string(1, c), screen.Attr());
  SendToCaller(CursorText(area.row, area.col) + std::string(1, kEsc) + area.sequence + std::string(1, c));
  ++area.col;
  screen.SetCursor(area.row, area.col);
}

void ChatErase(ChatArea& area) {
  if (area.row == area.firstRow && area.col == 20) return;
  platform::TextScreen& screen = Screen();
  screen.SetCursor(area.row, area.col);
  screen.Print(LocalEraseText());
  SendToCaller(CursorText(area.row, area.col) + RemoteEraseText());
  if (area.col <= area.rowStart) {
    --area.row;
    area.col = 62;
  } else {
    --area.col;
  }
  screen.SetCursor(area.row, area.col);
}

}  // namespace

void ChatMode() {
  DoorSession& s = Session;
  ProcScope proc("ChatMode");
  platform::TextScreen& screen = Screen();
  bool timeFieldsShown = s.ShowTimeFields;
  s.ShowTimeFields = false;
  int keptRow = screen.CursorRow();
  int keptCol = screen.CursorCol();
  int keptFg = s.CurFg;
  int keptBg = s.CurBg;

  SavedCells covered = SaveCells(6, 17, 16, 64);

  DisplayScreen(screens::kChatWindow, false);
  DisplayAt("", 12, 20, 11, 0);
  ChatArea sysop{7, 10, 20, 14, "[1;33m", 7, 20};
  ChatArea caller{12, 15, 19, 11, "[1;36m", 12, 20};

  for (;;) {
    UpdateTimeLeft(false, false);
    CheckCarrier();
    std::optional<platform::PcKey> local = LocalKey();
    std::string remote = CallerKey();
    if (!local && remote.empty()) {
      PauseKeepingKeys(TimeToNextSecond());
      continue;
    }
    if (local && !local->extended() && local->ch == kEsc) break;
    if (!remote.empty() && !IsKeyName(remote)) {
      char c = remote[0];
      if ((c >= ' ' && c <= '~') || c == '\r') {
        ChatWrite(caller, c);
      } else if (c == '\b' || c == '\a') {
        ChatErase(caller);
      }
    }
    if (local && !local->extended()) {
      char c = static_cast<char>(local->ch);
      if ((c >= ' ' && c <= '~') || c == '\r') {
        ChatWrite(sysop, c);
      } else if (c == '\b') {
        ChatErase(sysop);
      }
    }
  }

  RestoreCells(covered);

  s.ShowTimeFields = timeFieldsShown;
  DisplayAt("", keptRow, keptCol, keptFg, keptBg);
  screen.ShowCursor(true);
  s.LastActivity = SessionSecond();
}
