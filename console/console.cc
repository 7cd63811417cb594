#include "console/console.h"

#include <algorithm>
#include <deque>
#include <optional>

#include "platform/clock.h"
#include "platform/env.h"
#include "platform/program_state.h"
#include "platform/run_time_error.h"
#include "platform/waiter.h"

namespace {

using platform::Cell;
using platform::TextScreen;

// Cursor shapes of the text screen.
constexpr int kUnderline = 0;
constexpr int kHalfBlock = 1;

constexpr double kTicksPerSecond = 18.2;

// Keys that arrived during PauseTicks, in order; ReadKey hands them out
// before it asks the keyboard again.
std::deque<platform::PcKey> held_keys;
const platform::StateReset kResetHeldKeys([] { held_keys.clear(); });

// A field whose edit ended at one of its edges: a character typed into the
// last position, Right in the last column, Left or Backspace in the first.
// The programs edit such a field again at once (the key ends the edit, not
// the sysop's typing), and that edit goes on where the cursor stopped, so
// the keys typed next cannot land in the field's first column.
struct EdgeStop {
  bool set = false;
  int row = 0, col = 0, width = 0;
  int pos = 0;        // the cursor's place; the width itself is past the end
  std::string entry;  // the text the field had before the first of the edits
};
EdgeStop edge_stop;
const platform::StateReset kResetEdgeStop([] { edge_stop = EdgeStop{}; });

TextScreen& Screen() { return *platform::env().screen; }

struct Rect {
  int top, left, bottom, right;
};

// The part of a rectangle that lies on the screen; empty when none does.
Rect Clip(int top, int left, int bottom, int right) {
  return {std::max(top, 1), std::max(left, 1), std::min(bottom, TextScreen::kRows),
          std::min(right, TextScreen::kCols)};
}

bool Empty(const Rect& r) { return r.top > r.bottom || r.left > r.right; }

std::optional<platform::PcKey> NextKey() {
  if (!held_keys.empty()) {
    platform::PcKey k = held_keys.front();
    held_keys.pop_front();
    return k;
  }
  return platform::env().keyboard->Poll();
}

int WaitForKey() {
  for (;;) {
    if (auto k = NextKey()) return KeyCode(*k);
    // A console that has hung up sends no key again: nobody is there to
    // finish what is on the screen, and what is not saved stays unsaved.
    if (platform::env().keyboard->Closed()) throw platform::ProgramExit{kConsoleGoneStatus};
    platform::env().waiter->Wait(kKeyWaitSeconds);
  }
}

bool AllowedInDigitField(int code) {
  return (code >= '0' && code <= '9') || code == '-' || code == '+' || code == '.' || code == 'E' ||
         code == 'e';
}

// The field editor's state for one call.
class FieldEditor {
 public:
  FieldEditor(std::string& text, const std::string& entry, int row, int col, int editAttr, bool upperCase,
              bool digitsOnly, int startPos)
      : text_(text),
        entry_(entry),
        row_(row),
        col_(col),
        edit_attr_(editAttr),
        upper_(upperCase),
        digits_(digitsOnly),
        width_(static_cast<int>(text.size())),
        pos_(std::clamp(startPos, 0, width_)) {}

  // Whether the edit ended at an edge of the field, and where the cursor
  // then stood.
  bool AtEdge() const { return at_edge_; }
  int Pos() const { return pos_; }

  int Run() {
    insert_ = Screen().CursorShape() == kHalfBlock;
    Screen().SetCursorShape(insert_ ? kHalfBlock : kUnderline);
    Screen().ShowCursor(true);
    Draw();
    for (;;) {
      PlaceCursor();
      int code = ReadKey();
      if (std::optional<int> done = Apply(code)) return *done;
      Draw();
    }
  }

 private:
  // Carries out one key; returns the exit code when the key ends the edit.
  std::optional<int> Apply(int code) {
    if (width_ == 0) return code;
    switch (code) {
      case key::kBackspace:
      case 127:  // what most terminals send for Backspace
        if (pos_ == 0) return Edge(key::kBackspace);
        --pos_;
        DeleteAt(pos_);
        return std::nullopt;
      case key::kDel:
        if (pos_ < width_) DeleteAt(pos_);
        return std::nullopt;
      case key::kLeft:
        if (pos_ == 0) return Edge(key::kLeft);
        --pos_;
        return std::nullopt;
      case key::kRight:
        if (pos_ >= width_ - 1) return Edge(key::kRight);
        ++pos_;
        return std::nullopt;
      case key::kHome:
        pos_ = 0;
        return std::nullopt;
      case key::kEnd: {
        size_t last = text_.find_last_not_of(' ');
        int after = last == std::string::npos ? 0 : static_cast<int>(last) + 1;
        pos_ = std::min(after, width_ - 1);
        return std::nullopt;
      }
      case key::kIns:
        insert_ = !insert_;
        Screen().SetCursorShape(insert_ ? kHalfBlock : kUnderline);
        return std::nullopt;
      case key::kAltC:
        text_.assign(text_.size(), ' ');
        pos_ = 0;
        return std::nullopt;
      case key::kAltR:
        text_ = entry_;
        pos_ = 0;
        return std::nullopt;
      default:
        break;
    }
    if (code < 32) return code;
    return Type(code);
  }

  std::optional<int> Type(int code) {
    if (digits_ && !AllowedInDigitField(code)) return std::nullopt;
    // Past the end there is no place for it: the key changes nothing.
    if (pos_ >= width_) return std::nullopt;
    if (upper_ && code >= 'a' && code <= 'z') code = code - 'a' + 'A';
    if (insert_) {
      // The characters from the cursor on move one place right; the last
      // one drops off the end of the field.
      text_.insert(text_.begin() + pos_, static_cast<char>(code));
      text_.pop_back();
    } else {
      text_[pos_] = static_cast<char>(code);
    }
    if (pos_ == width_ - 1) {
      Draw();
      ++pos_;  // past the end
      return Edge(code);
    }
    ++pos_;
    return std::nullopt;
  }

  int Edge(int code) {
    at_edge_ = true;
    return code;
  }

  void DeleteAt(int at) {
    text_.erase(text_.begin() + at);
    text_.push_back(' ');
  }

  void Draw() { Screen().WriteDirect(row_, col_, text_, edit_attr_); }
  // Past the end the cursor stands just after the field.
  void PlaceCursor() { Screen().SetCursor(row_, std::min(col_ + pos_, TextScreen::kCols)); }

  std::string& text_;
  const std::string entry_;
  const int row_, col_, edit_attr_;
  const bool upper_, digits_;
  const int width_;
  int pos_;
  bool insert_ = false;
  bool at_edge_ = false;
};

}  // namespace

int KeyCode(platform::PcKey key) {
  if (key.ch != 0) return key.ch;
  return -static_cast<int>(key.scan);
}

void SaveRect(int top, int left, int bottom, int right, RectBuffer& buffer) {
  buffer.clear();
  Rect r = Clip(top, left, bottom, right);
  if (Empty(r)) return;
  for (int row = r.top; row <= r.bottom; ++row) {
    for (int col = r.left; col <= r.right; ++col) buffer.push_back(Screen().At(row, col));
  }
}

void RestoreRect(int top, int left, int bottom, int right, const RectBuffer& buffer) {
  Rect r = Clip(top, left, bottom, right);
  if (Empty(r)) return;
  size_t i = 0;
  for (int row = r.top; row <= r.bottom; ++row) {
    for (int col = r.left; col <= r.right; ++col) {
      if (i >= buffer.size()) return;
      Screen().Set(row, col, buffer[i++]);
    }
  }
}

void ScrollRectDown(int top, int left, int bottom, int right, int lines) {
  Rect r = Clip(top, left, bottom, right);
  if (Empty(r) || lines <= 0) return;
  for (int row = r.bottom; row >= r.top; --row) {
    for (int col = r.left; col <= r.right; ++col) {
      Cell cell = Screen().At(row, col);
      int from = row - lines;
      cell.ch = from >= r.top ? Screen().At(from, col).ch : ' ';
      if (from >= r.top) cell.attr = Screen().At(from, col).attr;
      Screen().Set(row, col, cell);
    }
  }
}

void ScrollRectUp(int top, int left, int bottom, int right, int lines) {
  Rect r = Clip(top, left, bottom, right);
  if (Empty(r) || lines <= 0) return;
  for (int row = r.top; row <= r.bottom; ++row) {
    for (int col = r.left; col <= r.right; ++col) {
      Cell cell = Screen().At(row, col);
      int from = row + lines;
      cell.ch = from <= r.bottom ? Screen().At(from, col).ch : ' ';
      if (from <= r.bottom) cell.attr = Screen().At(from, col).attr;
      Screen().Set(row, col, cell);
    }
  }
}

std::string Pad(std::string text, int width) {
  text.resize(static_cast<size_t>(width), ' ');
  return text;
}

void StepHighlight(const ScrollingList& list, int step, int& entry, int& row) {
  if (entry + step < 1 || entry + step > list.count) return;
  list.draw(entry, row, false);
  entry += step;
  if (step < 0 && row == list.top) {
    ScrollRectDown(list.top, list.left, list.bottom, list.right, 1);
  } else if (step > 0 && row == list.bottom) {
    ScrollRectUp(list.top, list.left, list.bottom, list.right, 1);
  } else {
    row += step;
  }
  list.draw(entry, row, true);
}

void ClearRect(int top, int left, int bottom, int right, int attr) {
  Rect r = Clip(top, left, bottom, right);
  if (Empty(r)) return;
  for (int row = r.top; row <= r.bottom; ++row) {
    for (int col = r.left; col <= r.right; ++col) {
      Cell cell = Screen().At(row, col);
      cell.ch = ' ';
      if (attr != 255) cell.attr = static_cast<uint8_t>(attr);
      Screen().Set(row, col, cell);
    }
  }
}

int WaitKey() {
  edge_stop.set = false;
  held_keys.clear();
  while (platform::env().keyboard->Poll()) {
  }
  return WaitForKey();
}

int ReadKey() {
  edge_stop.set = false;
  return WaitForKey();
}

int EditField(std::string& text, int row, int col, int normalAttr, int editAttr, bool upperCase,
              bool digitsOnly, const std::string* restoreText) {
  TextScreen& screen = Screen();
  int shape = screen.CursorShape();
  bool visible = screen.CursorVisible();
  const int width = static_cast<int>(text.size());
  const bool resumed = edge_stop.set && edge_stop.row == row && edge_stop.col == col && edge_stop.width == width;
  std::string entry = resumed ? edge_stop.entry : restoreText ? *restoreText : text;
  entry.resize(text.size(), ' ');
  FieldEditor editor(text, entry, row, col, editAttr, upperCase, digitsOnly, resumed ? edge_stop.pos : 0);
  edge_stop.set = false;
  int code = editor.Run();
  if (editor.AtEdge()) edge_stop = {true, row, col, width, editor.Pos(), entry};
  screen.WriteDirect(row, col, text, normalAttr);
  screen.SetCursorShape(shape);
  screen.ShowCursor(visible);
  return code;
}

void PauseTicks(int n) {
  if (n <= 0) return;
  platform::Env& e = platform::env();
  platform::Deadline end(*e.clock, n / kTicksPerSecond);
  for (;;) {
    // Keys typed during the pause wake the waiter; keep them for later so
    // the wait can go on sleeping instead of spinning on them.
    while (auto k = e.keyboard->Poll()) held_keys.push_back(*k);
    double left = end.Left();
    if (left <= 0) return;
    e.waiter->Wait(left);
  }
}

void ShowCursor() {
  Screen().ShowCursor(true);
  if (Screen().CursorShape() == 2) Screen().SetCursorShape(kUnderline);
}

void HideCursor() { Screen().ShowCursor(false); }

void ParkCursorAfterText() {
  TextScreen& screen = Screen();
  int last = 0;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int col = 1; col <= TextScreen::kCols; ++col) {
      if (screen.At(row, col).ch != ' ') {
        last = row;
        break;
      }
    }
  }
  screen.SetCursor(std::min(last + 1, TextScreen::kRows), 1);
  screen.SetCursorShape(kUnderline);
  screen.ShowCursor(true);
}

void ResetConsole() {
  held_keys.clear();
  edge_stop = EdgeStop{};
}
