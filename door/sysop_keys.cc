#include "door/sysop_keys.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "door/caller_line.h"
#include "door/chat.h"
#include "door/door_session.h"
#include "door/output.h"
#include "door/time_budget.h"
#include "door/visit_log.h"
#include "platform/env.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace {

constexpr int32_t kDaySeconds = 86400;

}  // namespace

bool ServeSysopKey(uint8_t scan, bool altK) {
  switch (scan) {
    case platform::scan::kF1:
      IncreaseTime();
      return true;
    case platform::scan::kF2:
      DecreaseTime();
      return true;
    case platform::scan::kF7:
      ChatMode();
      return true;
    case platform::scan::kF10:
      ForceUserOff();
      return true;
    case platform::scan::kAltK:
      if (!altK) return false;
      ToggleKeyBoard();
      return true;
    default:
      return false;
  }
}

void IncreaseTime() {
  DoorSession& s = Session;
  ProcScope proc("IncreaseTime");
  // Midnight on the session's clock: a multi-node session ends before the
  // one that ends its day, a single-node one may go on past it.
  int32_t toMidnight = kDaySeconds - SessionSecond() % kDaySeconds;
  int32_t limit = s.MultiNodeOn ? toMidnight - 5 : std::min<int32_t>(toMidnight, 5940);
  if (s.SecondsLeft < limit && s.SecondsLeft < 5880) {
    // A minute more, but in multi-node operation never past 23:59:55 of
    // the session's day.
    int32_t more = 60;
    if (s.MultiNodeOn) more = std::min(more, kLatestMultiNodeEnd - s.EndTime);
    if (more > 0) {
      s.SecondsLeft += more;
      s.EndTime += more;
      s.MinutesLeft = static_cast<int16_t>(std::floor(s.SecondsLeft / 60.0));
      s.LastActivity = SessionSecond();
    }
  }
  UpdateTimeLeft(true, true);
}

void DecreaseTime() {
  DoorSession& s = Session;
  ProcScope proc("DecreaseTime");
  if (s.SecondsLeft > 60) {
    --s.MinutesLeft;
    s.SecondsLeft -= 60;
    s.EndTime -= 60;
    s.LastActivity = SessionSecond();
  }
  UpdateTimeLeft(true, false);
}

void ForceUserOff() {
  ProcScope proc("ForceUserOff");
  DisplayAt("* ", 12, 24, 14, 0);
  DisplayHere("Sysop Forcing You Back To BBS", 15, -1);
  DisplayHere(" *", 14, -1);
  platform::env().screen->SetColor(7, 0);
  Session.ExitReason = ExitReason::kForcedOff;
  UserLogOff(Session.ExitReason);
  CloseCommPort();
}

void ToggleKeyBoard() {
  DoorSession& s = Session;
  ProcScope proc("ToggleKeyBoard");
  s.KeyboardFlag = !s.KeyboardFlag;
  std::string indicator = s.KeyboardFlag ? "KeyBrd" : "      ";

  platform::TextScreen& screen = *platform::env().screen;
  int fg = s.CurFg, bg = s.CurBg;
  int row = screen.CursorRow(), col = screen.CursorCol();
  screen.WriteDirect(24, 64, indicator, kStatusLineAttr);
  screen.SetWindow(1, 23);
  screen.SetCursor(row, col);
  screen.ShowCursor(true);

  // The caller's cursor and colours are set again as well.
  s.DisplayText.clear();
  DisplayAt(row, col, fg, bg);
}
