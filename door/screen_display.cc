#include "door/screen_display.h"

#include <optional>
#include <string>
#include <string_view>

#include "door/caller_line.h"
#include "door/door_session.h"
#include "door/key_reading.h"
#include "door/local_keys.h"
#include "door/output.h"
#include "door/sharing_retry.h"
#include "formats/file_names.h"
#include "formats/screen_commands.h"
#include "formats/screen_library.h"
#include "formats/text.h"
#include "platform/env.h"
#include "platform/files.h"

namespace {

const char kEsc = 27;

// A key polled without waiting while a screen is shown: the local keyboard
// in local mode, the caller otherwise. Extended keys give an empty text.
std::string PollOneKey() { return CallerConnected() ? CallerKey() : LocalCharKey(); }

// After each piece of a screen that prints: while the screen may be cut
// short, the key waiting now (or none) becomes Session.LastKey.
void PollAbortKey() {
  if (Session.ScreenAbortable) Session.LastKey = PollOneKey();
}

void PrintCurrent() {
  DisplayHere(-1, -1);
  PollAbortKey();
}

void ColorChangeTextAndSend(int fg, int bg) { SendToCaller(ColorChangeText(fg, bg)); }

// True when the screen being shown is to stop for the key that the last
// print polled.
bool AbortRequested() {
  if (!Session.ScreenAbortable || Session.LastKey.empty()) return false;
  return Upper(Session.AbortKeys).find(Upper(Session.LastKey)) != std::string::npos;
}

// The value of a screen macro and whether its field takes the value's own
// width ("ADJ").
std::string MacroValue(const std::string& macro, bool& ownWidth) {
  ownWidth = false;
  auto has = [&macro](const char* name) { return macro.find(name) != std::string::npos; };
  const DoorConfig& config = Session.Config;
  if (has("GAMENAME")) return Session.GameTitle;
  if (has("VERSION")) return "Version " + Session.VersionText;
  if (has("COPYRIGHT")) return Session.CopyrightText;
  if (has("BBSTYPE")) return config.BbsType;
  if (has("COMMENT")) return config.CommentLine;
  if (has("ADJ")) {
    ownWidth = true;
    return std::to_string(Session.TimeAdjust);
  }
  if (has("CONFIGSYSOP")) return config.SysopName;
  if (has("CONFIGBBS")) return config.BbsName;
  if (has("BBS")) return config.BbsName;
  if (has("SYSOP")) return config.SysopName;
  if (has("FN")) return Session.GameFileName;
  return "";
}

// The text a macro shows: its field, as wide as the macro, with the value
// from the field's first column, or centred when the macro holds a "~";
// what does not fit is cut off. "ADJ" shows the value at its own width.
std::string MacroField(std::string_view macroText) {
  const std::string macro(macroText);
  bool ownWidth = false;
  std::string value = MacroValue(macro, ownWidth);
  if (ownWidth) return value;
  int width = static_cast<int>(macro.size());
  int length = static_cast<int>(value.size());
  int start = 1;
  if (macro.find('~') != std::string::npos) start = (width - length + 1) / 2;
  if (start < 1) start = 1;
  std::string field(static_cast<size_t>(width), ' ');
  for (int k = 0; k < length && start - 1 + k < width; ++k) field[static_cast<size_t>(start - 1 + k)] = value[static_cast<size_t>(k)];
  return field;
}

}  // namespace

MenuScreens::MenuScreens(const char* keys) {
  Session.AbortKeys = keys;
  Session.ScreenAbortable = true;
  Session.LastKey.clear();
}

MenuScreens::~MenuScreens() { Session.ScreenAbortable = false; }

void DisplayScreen(int number, bool clearFirst, const std::string& library) {
  DoorSession& s = Session;
  ProcScope proc("DisplayScreen", ProcScope::kReportOnly);
  if (clearFirst) {
    s.DisplayText.clear();
    DisplayAt(1, 1, 16, 0);
    PollAbortKey();
  }
  std::string extension = Trim(library);
  std::string path =
      extension.empty() ? ScreenLibraryFileName(s.GameFileName) : GameFile(s.GameFileName, "." + extension);
  bool shared = s.MultiNodeOn;
  std::optional<std::string> data = Guarded([&] { return ReadScreen(path, number, shared); });
  if (!data) return;

  HoldCallerText oneWrite;
  ScreenCommandReader reader(*data);
  ScreenToken token;
  while (reader.Next(token)) {
    switch (token.kind) {
      case ScreenTokenKind::kForeground:
        // A colour prints nothing, so it polls no key and cannot stop the
        // screen.
        ColorChangeTextAndSend(token.value, -1);
        continue;
      case ScreenTokenKind::kBackground:
        ColorChangeTextAndSend(-1, token.value);
        continue;
      case ScreenTokenKind::kPosition:
        s.DisplayText.clear();
        DisplayAt(token.value, token.col, -1, -1);
        PollAbortKey();
        break;
      case ScreenTokenKind::kText:
        s.DisplayText.assign(token.text);
        PrintCurrent();
        break;
      case ScreenTokenKind::kMacro:
        s.DisplayText = MacroField(token.text);
        PrintCurrent();
        break;
      case ScreenTokenKind::kBlanks:
        s.DisplayText = std::string(1, kEsc) + "J" + std::to_string(token.value);
        PrintCurrent();
        break;
    }
    if (AbortRequested()) return;
  }
}

void DisplayAnsAsc() {
  DoorSession& s = Session;
  ProcScope proc("DisplayAnsAsc");
  std::string path;
  if (s.ColorMode == 1) {
    path = AnsiIntroFileName(s.GameFileName);
  } else if (s.ColorMode == 2) {
    path = AsciiIntroFileName(s.GameFileName);
  } else {
    return;
  }
  platform::FileSystem& files = *platform::env().files;
  if (!files.Exists(path)) return;

  s.DisplayText.clear();
  DisplayAt(1, 1, 16, 0);

  std::string text = Guarded([&] { return platform::ReadWholeFile(files, path, SharedMode()); });
  // The last byte is the end-of-file mark.
  if (!text.empty()) text.pop_back();
  // The screen has just been cleared on both sides.
  size_t clear = text.find("\x1b[2J");
  if (clear != std::string::npos) text.erase(clear, 4);

  SysopFileOutput output;
  size_t pieceLength = text.size() / 23;
  size_t offset = 0;
  for (int piece = 0; piece <= 23 && offset < text.size(); ++piece) {
    size_t length = piece < 23 ? pieceLength : text.size() - offset;
    if (length == 0) continue;
    std::string part = text.substr(offset, length);
    offset += length;
    output.Send(part);
    std::string key = LocalCharKey();
    std::string remote = CallerKey();
    if (!remote.empty()) key = remote;
    if (key == "S" || key == "s") return;
  }
  TimeDelay(5, true);
  ScrollTen();
}
