#include "door/start_up_failure.h"

#include <optional>
#include <string>
#include <vector>

#include "door/caller_line.h"
#include "door/caller_link.h"
#include "door/door_session.h"
#include "door/failure_report.h"
#include "door/key_reading.h"
#include "door/output.h"
#include "door/screen_display.h"
#include "door/utilities.h"
#include "formats/screen_library.h"
#include "platform/env.h"
#include "platform/text_screen.h"

namespace {

// Set while a failed start-up ends (by an object whose destructor, on the
// program's end too, gives it back): a second failure while its screen is
// drawn (a screen library that fails under it) ends the program at once.
bool ending = false;

struct EndingMark {
  EndingMark() { ending = true; }
  ~EndingMark() { ending = false; }
};

constexpr size_t kRowWidth = 79;
constexpr int kLastRow = 23;

// A row of the failure at column 1; the last one ends the caller's line too,
// so that what the host shows next starts on a line of its own (the
// console's window does not scroll for it).
void ShowRow(const std::string& text, int row, bool last) {
  Session.DisplayText = text;
  DisplayAt(row, 1, 15, 0, last ? EchoMode::kCallerLineEnd : EchoMode::kNoLineEnd);
}

}  // namespace

std::vector<std::string> FailureSentenceRows(const std::string& cause) {
  std::string text = Session.GameTitle + " could not start: " + Trim(BlankControls(cause));
  if (!text.empty() && std::string_view(".!?").find(text.back()) == std::string_view::npos) text += '.';
  std::vector<std::string> rows;
  size_t at = 0;
  while (at < text.size()) {
    if (rows.size() + 1 == static_cast<size_t>(kFailureSentenceRows) && text.size() - at > kRowWidth) {
      rows.push_back(text.substr(at, kRowWidth - 3) + "...");
      break;
    }
    size_t end = at + kRowWidth;
    if (end >= text.size()) {
      end = text.size();
    } else {
      // Broken at the last blank that fits; a piece longer than a row (a
      // long path) is broken where the row ends.
      size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > at) end = blank;
    }
    rows.push_back(Trim(text.substr(at, end - at)));
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  return rows;
}

void EndStartUp(const StartUpFailure& failure) {
  DoorSession& s = Session;
  if (ending) CloseCommPort();
  EndingMark mark;
  const std::string failingProc = s.CurrentProc;
  const int number = failure.number;
  const std::string cause = failure.cause;
  // A caller who hangs up while the failure is shown ends the program with
  // the failure reported; the visit's exit sequence has no visit to end.
  Hooks.ExitSequence = [number, cause] {
    ReportStartUpFailure(number, cause);
    CloseCommPort();
  };

  OpenLinkNamedForCaller();
  // A key typed before the failure is shown does not end its pause.
  DropTypedKeys();
  platform::TextScreen& screen = *platform::env().screen;
  screen.SetColor(7, 0);
  s.DisplayText.clear();
  DisplayAt(1, 1, 16, 0);

  std::vector<std::string> lines = failure.lines;
  if (failure.screen != 0) {
    // A library that cannot be read shows no screen; its own problem is
    // then the first line.
    std::optional<LibraryProblem> problem = CheckScreenLibrary(ScreenLibraryFileName(s.GameFileName), s.MultiNodeOn);
    if (problem) {
      lines.insert(lines.begin(), problem->text);
    } else {
      DisplayScreen(failure.screen, false);
    }
  }
  if (lines.size() > static_cast<size_t>(kLastRow - kFailureSentenceRows)) {
    lines.resize(kLastRow - kFailureSentenceRows);
  }
  bool said = false;
  for (const std::string& line : lines) said = said || Trim(line) == Trim(cause);
  std::vector<std::string> rows;
  if (!Trim(cause).empty() && !said) rows = FailureSentenceRows(cause);
  for (size_t i = 0; i < lines.size(); ++i) {
    ShowRow(lines[i], static_cast<int>(i) + 1, rows.empty() && i + 1 == lines.size());
  }
  int row = kLastRow - static_cast<int>(rows.size()) + 1;
  for (size_t i = 0; i < rows.size(); ++i) ShowRow(rows[i], row++, i + 1 == rows.size());
  screen.SetColor(7, 0);

  s.CurrentProc = failingProc;
  ReportStartUpFailure(number, cause);
  if (CallerConnected()) ReadingPause(kFailureDrainSeconds, kFailureReadSeconds);
  CloseCommPort();
}

void RequireScreenLibrary() {
  DoorSession& s = Session;
  std::optional<LibraryProblem> problem = CheckScreenLibrary(ScreenLibraryFileName(s.GameFileName), s.MultiNodeOn);
  if (!problem) return;
  EndStartUp({problem->number, 0, {problem->text, NotifyText()}, problem->text});
}
