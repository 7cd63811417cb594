#include "door/input.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "door/door_session.h"
#include "door/error_trap.h"
#include "door/output.h"
#include "door/remote.h"
#include "door/start_up.h"
#include "door/utilities.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/key_sequence.h"
#include "platform/program_state.h"
#include "platform/text_screen.h"
#include "platform/waiter.h"

namespace {

const char kEsc = 27;
constexpr int32_t kDaySeconds = 86400;
constexpr int32_t kIdleLimit = 300;

// Local keys taken off the keyboard during a pause, oldest first.
std::deque<platform::PcKey> heldLocalKeys;
constexpr size_t kMaxHeldKeys = 256;

// The caller's escape sequences, read whole across pauses, prompts and
// screens: every place that reads the caller's keys reads them through
// CallerKey().
platform::KeySequenceReader callerSequences;
// The last byte taken from the caller was a carriage return: a NUL right
// after it belongs to that Enter (telnet's CR NUL, passed on by a BBS that
// relays a telnet caller to the door's standard input).
bool afterCallerCr = false;

const platform::StateReset kResetTypeAhead([] {
  heldLocalKeys.clear();
  callerSequences.Reset();
  afterCallerCr = false;
});

double Now() { return platform::env().clock->SecondsSinceMidnight(); }

platform::TextScreen& Screen() { return *platform::env().screen; }

// Takes waiting input into the type-ahead, so the wait that follows sleeps
// until new input or its deadline instead of returning at once for input
// nobody reads during it.
void HoldWaitingInput() {
  if (platform::Keyboard* keyboard = platform::env().keyboard) {
    while (std::optional<platform::PcKey> key = keyboard->Poll()) {
      if (heldLocalKeys.size() < kMaxHeldKeys) heldLocalKeys.push_back(*key);
    }
  }
  HoldCallerInput();
}

void Pause(double seconds) {
  // Never a wait of 0 in a loop: a deadline reached exactly gets a moment.
  if (seconds < 0.001) seconds = 0.001;
  HoldWaitingInput();
  platform::env().waiter->Wait(seconds);
}

// A wait for a key: input that arrived since the last look, even if it was
// just taken into the type-ahead, ends it at once.
void WaitForInput(double seconds) {
  if (seconds < 0.001) seconds = 0.001;
  HoldWaitingInput();
  if (!heldLocalKeys.empty() || CallerInputHeld()) return;
  platform::env().waiter->Wait(seconds);
}

// The time to the next moment the clock, rounded to the second, changes:
// every time limit is kept in those seconds. Slightly past it, at most 1 s.
double TimeToNextSecond() {
  double now = Now();
  double next = std::floor(now - 0.5) + 1.5;
  double t = next - now + 0.001;
  return t > 1.0 ? 1.0 : t;
}

int32_t SecondsSince(int32_t earlier, int32_t now) {
  int32_t elapsed = now - earlier;
  if (elapsed < 0) elapsed += kDaySeconds;  // across midnight
  return elapsed;
}

// Rounds halves to the even neighbour.
int64_t RoundHalfEven(double x) { return static_cast<int64_t>(std::nearbyint(x)); }

std::string KeyName(uint8_t scan) {
  switch (scan) {
    case platform::scan::kRight:
      return "ARROW_RT";
    case platform::scan::kLeft:
      return "ARROW_LF";
    case platform::scan::kUp:
      return "ARROW_UP";
    case platform::scan::kDown:
      return "ARROW_DN";
    case platform::scan::kHome:
      return "HOME";
    case platform::scan::kEnd:
      return "END";
    case platform::scan::kPgUp:
      return "PAGE_UP";
    case platform::scan::kPgDn:
      return "PAGE_DN";
    case platform::scan::kIns:
      return "INSERT";
    case platform::scan::kDel:
      return "DELETE";
    default:
      return "";
  }
}

// Serves F1, F2, F7 and F10 (and Alt-K when allowed); false for other keys.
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

bool Accepted(const std::string& key, int inputClass) {
  const char* accepted = nullptr;
  switch (inputClass) {
    case kLettersDigits:
      accepted = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
      break;
    case kLetters:
      accepted = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
      break;
    case kDigits:
      accepted = "0123456789";
      break;
    default:
      return true;
  }
  std::string upper = Upper(key);
  return upper.size() == 1 && std::string(accepted).find(upper[0]) != std::string::npos;
}

std::string LocalEraseText() {
  return Session.LocalErase.empty() ? std::string("\x1d \x1d") : Session.LocalErase;
}
std::string RemoteEraseText() {
  return Session.RemoteErase.empty() ? std::string("\b \b") : Session.RemoteErase;
}

[[noreturn]] void IdleTimeOut() {
  Session.DisplayText.clear();
  DisplayAt(1, 1, 16, 0, -1);
  DisplayAt("No input in ", 1, 1, 15, -1, 0);
  DisplayHere("5", 4, -1);
  DisplayHere(" minutes! ", 15, -1);
  Session.ExitReason = 7;
  RunExitSequence();
}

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
  for (int r = area.firstRow; r <= area.lastRow; ++r) DisplayAt(std::string(43, ' '), r, 20, -1, -1, 0);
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

int32_t ClockSecond() {
  auto second = static_cast<int32_t>(std::floor(Now() + 0.5));
  return second >= kDaySeconds ? second - kDaySeconds : second;
}

int32_t SessionSecond() {
  platform::ClockReading now = platform::ReadClock(*platform::env().clock);
  int64_t days = Session.StartDate.empty() ? 0 : DaysBetween(Session.StartDate, now.date);
  return static_cast<int32_t>(std::floor(now.seconds + 0.5) + static_cast<double>(days) * kDaySeconds);
}

bool SessionTimeOver() { return SessionSecond() > Session.EndTime; }

std::optional<platform::PcKey> LocalKey() {
  if (!heldLocalKeys.empty()) {
    platform::PcKey key = heldLocalKeys.front();
    heldLocalKeys.pop_front();
    return key;
  }
  platform::Keyboard* keyboard = platform::env().keyboard;
  if (keyboard == nullptr) return std::nullopt;
  return keyboard->Poll();
}

std::string LocalCharKey() {
  std::optional<platform::PcKey> key = LocalKey();
  if (!key || key->extended()) return "";
  return std::string(1, static_cast<char>(key->ch));
}

namespace {

// How long the next byte of an escape sequence may take to follow the one
// before (the ESC first) before the sequence counts as cut short, and a
// lone ESC as the ESC key.
constexpr double kEscapeWait = 0.05;
// Bytes one look at the caller's input takes at most: a sequence that never
// ends is read on at the next look, after the input loop has kept the clock
// and checked the carrier.
constexpr int kMaxBytesPerLook = 4096;

// Waits up to `seconds` for a byte from the caller; keys the sysop types
// meanwhile are held for later. True when one has arrived.
bool CallerByteWithin(double seconds) {
  double start = Now();
  for (;;) {
    HoldWaitingInput();
    if (CallerInputHeld()) return true;
    double elapsed = Now() - start;
    if (elapsed < 0) elapsed += kDaySeconds;  // across midnight
    double left = seconds - elapsed;
    if (left <= 0) return false;
    platform::env().waiter->Wait(left);
  }
}

// The key name of an arrow key's sequence (ESC [ A, ESC O A, ESC [ 1 ; 5 A
// with a modifier); empty for every other sequence: function keys, Home,
// End, PgUp, PgDn, Insert, Delete, reports and colours are no keys of the
// caller's.
std::string ArrowName(const platform::KeySequence& sequence) {
  const std::string& params = sequence.params;
  if (!params.empty()) {
    if (params.size() < 3 || params.compare(0, 2, "1;") != 0) return "";
    for (size_t i = 2; i < params.size(); ++i) {
      if (params[i] < '0' || params[i] > '9') return "";
    }
  }
  switch (sequence.final) {
    case 'A': return "ARROW_UP";
    case 'B': return "ARROW_DN";
    case 'C': return "ARROW_RT";
    case 'D': return "ARROW_LF";
    default: return "";
  }
}

// The key a token of the caller's input makes, or empty.
std::string CallerKeyOf(const platform::KeyToken& token) {
  using Kind = platform::KeyToken::Kind;
  if (token.kind == Kind::kNone) return "";
  bool crBefore = afterCallerCr;
  afterCallerCr = false;
  switch (token.kind) {
    case Kind::kByte:
      if (token.byte == 0 && crBefore) return "";
      if (token.byte == '\r') afterCallerCr = true;
      // DEL is what most terminals send for Backspace.
      if (token.byte == 127) return "\b";
      return std::string(1, static_cast<char>(token.byte));
    case Kind::kEsc:
      return std::string(1, kEsc);
    case Kind::kEscThen:
      // ESC before an ordinary character: the ESC key, then that character.
      UnreadCallerByte(static_cast<char>(token.byte));
      return std::string(1, kEsc);
    case Kind::kSequence:
      return ArrowName(token.sequence);
    default:
      return "";  // a sequence cut short
  }
}

}  // namespace

std::string CallerKey() {
  if (!CallerConnected()) return "";
  for (int n = 0; n < kMaxBytesPerLook; ++n) {
    std::string c = SerialPort();
    platform::KeyToken token;
    if (!c.empty()) {
      token = callerSequences.Feed(static_cast<uint8_t>(c[0]));
    } else if (!callerSequences.Pending()) {
      return "";
    } else if (CallerByteWithin(kEscapeWait)) {
      continue;
    } else {
      token = callerSequences.Timeout();
    }
    // A sequence that is dropped is followed at once by the next key, so
    // the bytes behind it never wait for a pause to pass.
    std::string key = CallerKeyOf(token);
    if (!key.empty()) return key;
  }
  return "";
}

bool IsKeyName(const std::string& key) { return key.size() > 1; }

void KeyBrd(int row, int col, int fg, int bg, int maxLen, int inputClass, int echo) {
  DoorSession& s = Session;
  platform::TextScreen& screen = Screen();
  SendToCaller(ColorChangeText(fg, bg));

  const bool lineMode = maxLen > 1;
  std::string line;
  bool untouched = false;
  if (!s.DisplayText.empty() && row > 0) {
    // A default value: it is the line being edited, cut to the field.
    std::string initial = s.DisplayText;
    size_t width = static_cast<size_t>(maxLen > 1 ? maxLen : 1);
    if (initial.size() > width) initial.resize(width);
    std::string shown = initial;
    shown.resize(width, ' ');
    DisplayAt(shown, row, col, -1, -1, 0);
    line = initial;
    col += static_cast<int>(initial.size());
    DisplayAt("", row, col, fg, bg, 0);
    screen.SetCursor(row, col);
    screen.ShowCursor(true);
    untouched = true;
  } else if (!s.DisplayText.empty()) {
    DisplayHere(-1, -1);  // a prompt
  } else if (lineMode) {
    if (row <= 0) {
      row = screen.CursorRow();
      col = screen.CursorCol();
    }
    DisplayAt(std::string(static_cast<size_t>(maxLen), ' '), row, col, fg, bg, 0);
    DisplayAt("", row, col, -1, -1, 0);
    screen.ShowCursor(true);
  }
  if (lineMode && row <= 0) {
    // A line typed at the cursor: its place is where the cursor stands now.
    row = screen.CursorRow();
    col = screen.CursorCol();
  }

  s.LastActivity = ClockSecond();

  // Keys pressed before the question are not answers; sysop keys among
  // them still count.
  while (std::optional<platform::PcKey> key = LocalKey()) {
    if (key->extended()) ServeSysopKey(key->scan, false);
  }

  for (;;) {
    if (CallerConnected() && SecondsSince(s.LastActivity, ClockSecond()) >= kIdleLimit) IdleTimeOut();
    CheckCarrier();
    UpdateTimeLeft(false, false);
    if (s.WarnPending) {
      int keptFg = s.CurFg;
      int keptBg = s.CurBg;
      TimeWarning();
      s.CurFg = static_cast<int16_t>(keptFg);
      s.CurBg = static_cast<int16_t>(keptBg);
      DisplayHere("", keptFg, keptBg);
    }

    std::string key;
    if (std::optional<platform::PcKey> local = LocalKey()) {
      if (local->extended()) {
        // In local mode the sysop's cursor keys are keys; with a caller
        // connected they are not.
        if (!ServeSysopKey(local->scan, true) && !CallerConnected()) key = KeyName(local->scan);
      } else {
        key = std::string(1, static_cast<char>(local->ch));
      }
    }
    if (key.empty()) key = CallerKey();
    if (key.empty()) {
      WaitForInput(TimeToNextSecond());
      continue;
    }

    s.LastActivity = ClockSecond();
    if (IsKeyName(key)) {
      // A cursor key ends a single-key wait whatever its class; a line
      // field of letters or digits refuses it like any other key that is
      // none of them.
      if (lineMode && inputClass != kAnyKey) continue;
      s.LastKey = key;
      return;
    }
    if (lineMode && (key == "\b" || key == "\a")) {
      untouched = false;
      if (!line.empty()) {
        line.pop_back();
        --col;
        screen.Print(LocalEraseText());
        SendToCaller(RemoteEraseText());
      }
      continue;
    }
    if (key == "\r") {
      s.LastKey = lineMode ? line : key;
      return;
    }
    if (!Accepted(key, inputClass)) continue;
    if (!lineMode) {
      s.LastKey = key;
      return;
    }
    if (untouched) {
      int length = static_cast<int>(line.size());
      col -= length;
      DisplayAt(std::string(line.size(), ' '), row, col, fg, bg, 0);
      line.clear();
      untouched = false;
    }
    if (static_cast<int>(line.size()) >= maxLen) continue;
    line += key;
    screen.SetCursor(row, col);
    screen.Print(key);
    screen.ShowCursor(true);
    SendToCaller(echo == 1 ? CursorText(row, col) + key : key);
    ++col;
  }
}

std::string GetKey(int inputClass) {
  KeyBrd(-1, -1, -1, -1, 1, inputClass, 0);
  return Session.LastKey;
}

void TimeDelay(double seconds, bool keyAbort) {
  ProcScope proc("TimeDelay");
  if (keyAbort) FlushKeys();
  double last = Now();
  double end = last + seconds;
  // A pause that runs past midnight first waits for the clock to wrap.
  bool beforeMidnight = end >= kDaySeconds;
  if (beforeMidnight) end -= kDaySeconds;
  for (;;) {
    // A caller who hangs up during a pause ends the visit now, not once
    // the pause is over.
    CheckCarrier();
    double now = Now();
    if (beforeMidnight) {
      if (now < last) beforeMidnight = false;
    } else if (now < last || now >= end) {
      // Reached, or the clock has wrapped past the end already.
      return;
    }
    if (!beforeMidnight && now >= end) return;
    if (keyAbort) {
      std::string key = LocalCharKey();
      std::string remote = CallerKey();
      if (!remote.empty()) key = remote;
      if (!key.empty()) {
        Session.LastKey = key;
        return;
      }
    }
    double left = beforeMidnight ? kDaySeconds - now : end - now;
    Pause(left > 1.0 ? 1.0 : left);
    last = now;
  }
}

void FlushKeys() {
  for (;;) {
    Session.LastKey.clear();
    CheckCarrier();
    bool any = LocalKey().has_value();
    if (!CallerKey().empty()) any = true;
    if (!any) break;
  }
  Session.LastKey.clear();
}

void UpdateTimeLeft(bool force, bool noWarn) {
  DoorSession& s = Session;
  // Past midnight the time counts on from the session's own day, in every
  // mode: a multi-node session still running then is over.
  int32_t now = SessionSecond();
  s.SecondsLeft = s.EndTime - now;
  s.MinutesLeft = static_cast<int16_t>(std::floor(s.SecondsLeft / 60.0));
  bool changed = force || s.MinutesLeft != s.LastShownMinutes;

  if (s.SecondsLeft <= 0) {
    // Once the game runs the session ends at the first update past the
    // limit, whether or not the minute shown changes. During start-up the
    // limit is only noted, except in multi-node operation: a caller left at
    // a start-up question must not stay on past midnight.
    s.ExitReason = 9;
    if (s.SessionStage == 2 || s.MultiNodeOn) {
      DisplayScreen(23, true);
      RunExitSequence();
    }
  }
  if (!changed) return;
  s.LastShownMinutes = s.MinutesLeft;

  platform::TextScreen& screen = Screen();
  int keptFg = s.CurFg;
  int keptBg = s.CurBg;
  int keptRow = screen.CursorRow();
  int keptCol = screen.CursorCol();

  // A five-character field from column 77: what passes column 80 is cut,
  // never carried into row 25.
  std::string field = NumberText(s.MinutesLeft);
  field.resize(5, ' ');
  field.resize(platform::TextScreen::kCols - 77 + 1);
  screen.SetWindow(1, 25);
  screen.ShowCursor(false);
  screen.WriteDirect(24, 77, field, 0x70);
  screen.SetWindow(1, 23);

  if (s.ShowTimeFields) {
    if (s.SessionStage == 2 && s.TimeUsedRow != 0) {
      int64_t used = RoundHalfEven((now - s.StartTime) / 60.0);
      DisplayAt(std::to_string(used) + " ", s.TimeUsedRow, s.TimeUsedCol, s.TimeFieldFg, s.TimeFieldBg, 0);
      std::string left = std::to_string(s.MinutesLeft);
      if (s.MinutesLeft < 10) left += " ";
      DisplayAt(left, s.TimeLeftRow, s.TimeLeftCol, s.TimeFieldFg, s.TimeFieldBg, 0);
    }
    if (s.MinutesLeft < 4 && !noWarn) s.WarnPending = true;
  }

  s.CurFg = static_cast<int16_t>(keptFg);
  s.CurBg = static_cast<int16_t>(keptBg);
  DisplayAt("", keptRow, keptCol, keptFg, keptBg, 0);
  screen.SetCursor(keptRow, keptCol);
  screen.ShowCursor(true);
}

void IncreaseTime() {
  DoorSession& s = Session;
  ProcScope proc("IncreaseTime");
  int32_t toMidnight = kDaySeconds - ClockSecond();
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
      s.LastActivity = ClockSecond();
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
    s.LastActivity = ClockSecond();
  }
  UpdateTimeLeft(true, false);
}

void ForceUserOff() {
  ProcScope proc("ForceUserOff");
  DisplayAt("* ", 12, 24, 14, 0, 0);
  DisplayHere("Sysop Forcing You Back To BBS", 15, -1);
  DisplayHere(" *", 14, -1);
  Screen().SetColor(7, 0);
  Session.ExitReason = 10;
  UserLogOff(10);
  CloseCommPort();
}

void TimeWarning() {
  DoorSession& s = Session;
  if (!s.ShowTimeFields) {
    s.WarnPending = false;
    return;
  }
  s.WarnPending = false;
  // The warning borrows the game's message box from whatever it holds (the
  // play keys, a question between hands, the make-up question) and gives
  // it back as it was, the cursor where it stood.
  platform::TextScreen& screen = Screen();
  int keptRow = screen.CursorRow();
  int keptCol = screen.CursorCol();
  bool cursorShown = screen.CursorVisible();
  SavedCells messageBox = SaveCells(16, 4, 20, 34);
  if (Hooks.ClearMessageBox) Hooks.ClearMessageBox();
  DisplayAt("Warning !", 17, 15, 12, 0, 0);
  DisplayHere("\a", -1, -1);
  DisplayAt(std::to_string(s.MinutesLeft), 18, 10, 14, -1, 0);
  DisplayHere("\a", -1, -1);
  DisplayHere(" Minutes Remaining", 15, -1);
  DisplayHere("\a", -1, -1);
  TimeDelay(3, true);
  RestoreCells(messageBox);
  DisplayAt("", keptRow, keptCol, -1, -1, 0);
  screen.ShowCursor(cursorShown);
}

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

  DisplayScreen(22, false);
  DisplayAt("", 12, 20, 11, 0, 0);
  ChatArea sysop{7, 10, 20, 14, "[1;33m", 7, 20};
  ChatArea caller{12, 15, 19, 11, "[1;36m", 12, 20};

  for (;;) {
    UpdateTimeLeft(false, false);
    CheckCarrier();
    std::optional<platform::PcKey> local = LocalKey();
    std::string remote = CallerKey();
    if (!local && remote.empty()) {
      Pause(TimeToNextSecond());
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
  DisplayAt("", keptRow, keptCol, keptFg, keptBg, 0);
  screen.ShowCursor(true);
  s.LastActivity = ClockSecond();
}
