#include "door/line_editor.h"

#include <cstdint>
#include <optional>

#include "door/caller_line.h"
#include "door/door_session.h"
#include "door/key_reading.h"
#include "door/local_keys.h"
#include "door/output.h"
#include "door/sysop_keys.h"
#include "door/time_budget.h"
#include "formats/text.h"
#include "platform/env.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace {

platform::TextScreen& Screen() { return *platform::env().screen; }

// A question being answered: where its field stands, what it takes and,
// for a line, what has been typed so far.
struct Field {
  int row;
  int col;  // the cursor's column: after the line's last character
  int fg;
  int bg;
  int maxLen;
  int inputClass;
  int echo;  // 1: each character is sent to the caller at its place
  bool lineMode;  // a line (maxLen >= 2) rather than one key
  std::string line;
  // The line is still the default, which the first character typed
  // replaces as a whole.
  bool untouched;
};

// The name of a local cursor key, empty for other extended keys.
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

// A default value: it is the line being edited, cut to the field.
void ShowDefault(Field& field) {
  platform::TextScreen& screen = Screen();
  std::string initial = Session.DisplayText;
  size_t width = static_cast<size_t>(field.lineMode ? field.maxLen : 1);
  if (initial.size() > width) initial.resize(width);
  std::string shown = initial;
  shown.resize(width, ' ');
  DisplayAt(shown, field.row, field.col, -1, -1);
  field.line = initial;
  field.col += static_cast<int>(initial.size());
  DisplayAt("", field.row, field.col, field.fg, field.bg);
  screen.SetCursor(field.row, field.col);
  screen.ShowCursor(true);
  field.untouched = true;
}

// An empty line field, at the cursor when it has no place of its own.
void ShowEmptyLine(Field& field) {
  platform::TextScreen& screen = Screen();
  if (field.row <= 0) {
    field.row = screen.CursorRow();
    field.col = screen.CursorCol();
  }
  DisplayAt(std::string(static_cast<size_t>(field.maxLen), ' '), field.row, field.col, field.fg, field.bg);
  DisplayAt("", field.row, field.col, -1, -1);
  screen.ShowCursor(true);
}

// Puts the question on the screen: its default, its prompt or its empty
// field.
void ShowField(Field& field) {
  if (!Session.DisplayText.empty() && field.row > 0) {
    ShowDefault(field);
  } else if (!Session.DisplayText.empty()) {
    DisplayHere(-1, -1);  // a prompt
  } else if (field.lineMode) {
    ShowEmptyLine(field);
  }
  if (field.lineMode && field.row <= 0) {
    // A line typed at the cursor: its place is where the cursor stands now.
    platform::TextScreen& screen = Screen();
    field.row = screen.CursorRow();
    field.col = screen.CursorCol();
  }
}

// Keys pressed before the question are not answers; sysop keys among
// them still count.
void DropLocalKeysTypedAhead() {
  while (std::optional<platform::PcKey> key = LocalKey()) {
    if (key->extended()) ServeSysopKey(key->scan, false);
  }
}

// The time warning, with the question's colours kept around it.
void ShowPendingWarning() {
  DoorSession& s = Session;
  int keptFg = s.CurFg;
  int keptBg = s.CurBg;
  TimeWarning();
  s.CurFg = static_cast<int16_t>(keptFg);
  s.CurBg = static_cast<int16_t>(keptBg);
  DisplayHere("", keptFg, keptBg);
}

// What every turn of the wait keeps: the idle limit, the carrier, the time
// left and its warning.
void KeepTheVisit() {
  CheckIdleLimit();
  CheckCarrier();
  UpdateTimeLeft(false, false);
  if (Session.WarnPending) ShowPendingWarning();
}

// The next key from the sysop or the caller, the sysop's keys served on
// the way; empty when none is waiting.
std::string NextKey() {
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
  return key;
}

// Backspace (or ^G) in a line: the last character goes, and with it the
// default's claim to be replaced.
void EraseLast(Field& field) {
  field.untouched = false;
  if (field.line.empty()) return;
  field.line.pop_back();
  --field.col;
  Screen().Print(LocalEraseText());
  SendToCaller(RemoteEraseText());
}

// A character typed into the line: the first one replaces an untouched
// default; a full line takes no more.
void TypeIntoLine(Field& field, const std::string& key) {
  if (field.untouched) {
    int length = static_cast<int>(field.line.size());
    field.col -= length;
    DisplayAt(std::string(field.line.size(), ' '), field.row, field.col, field.fg, field.bg);
    field.line.clear();
    field.untouched = false;
  }
  if (static_cast<int>(field.line.size()) >= field.maxLen) return;
  field.line += key;
  platform::TextScreen& screen = Screen();
  screen.SetCursor(field.row, field.col);
  screen.Print(key);
  screen.ShowCursor(true);
  SendToCaller(field.echo == 1 ? CursorText(field.row, field.col) + key : key);
  ++field.col;
}

// Takes one key into the question; true when it is answered (the answer in
// Session.LastKey).
bool TakeKey(Field& field, const std::string& key) {
  if (IsKeyName(key)) {
    // A cursor key ends a single-key wait whatever its class; a line
    // field of letters or digits refuses it like any other key that is
    // none of them.
    if (field.lineMode && field.inputClass != kAnyKey) return false;
    Session.LastKey = key;
    return true;
  }
  if (field.lineMode && (key == "\b" || key == "\a")) {
    EraseLast(field);
    return false;
  }
  if (key == "\r") {
    Session.LastKey = field.lineMode ? field.line : key;
    return true;
  }
  if (!Accepted(key, field.inputClass)) return false;
  if (!field.lineMode) {
    Session.LastKey = key;
    return true;
  }
  TypeIntoLine(field, key);
  return false;
}

}  // namespace

void KeyBrd(int row, int col, int fg, int bg, int maxLen, int inputClass, int echo) {
  SendToCaller(ColorChangeText(fg, bg));
  Field field{row, col, fg, bg, maxLen, inputClass, echo, maxLen > 1, "", false};
  ShowField(field);
  Session.LastActivity = SessionSecond();
  DropLocalKeysTypedAhead();

  for (;;) {
    KeepTheVisit();
    std::string key = NextKey();
    if (key.empty()) {
      WaitForKey(TimeToNextSecond());
      continue;
    }
    Session.LastActivity = SessionSecond();
    if (TakeKey(field, key)) return;
  }
}

std::string GetKey(int inputClass) {
  KeyBrd(-1, -1, -1, -1, 1, inputClass, 0);
  return Session.LastKey;
}
