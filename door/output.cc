/*
 * Draws on the local console and builds matching ANSI text for the caller. ColorChangeText is
 * shared by the drawing routines: it changes the console's colours together with Session.CurFg and
 * Session.CurBg, and returns the caller's sequences for its own caller to send. DisplayAt joins
 * that text with a position and Session.DisplayText, while ClearLine and RestoreCells gather
 * several rows before one send. The scrolling wipes change the console and send nothing.
 * SysopFileOutput draws on a model terminal first and copies the result to the console.
 */
#include "door/output.h"

#include <algorithm>
#include <cstdint>

#include "door/caller_line.h"
#include "door/door_session.h"
#include "formats/text.h"
#include "platform/ansi_interpreter.h"
#include "platform/env.h"
#include "platform/text_screen.h"
#include "platform/waiter.h"

namespace {

const char kEsc = 27;

// Indexed by colour number, which is not ANSI order: colour 1 is blue and maps to 34, colour 4 is
// red and maps to 31. The escape byte is added by ColorChangeText.
const char* const kForegroundSequences[16] = {"[0;30m", "[0;34m", "[0;32m", "[0;36m", "[0;31m", "[0;35m",
                                              "[0;33m", "[0;37m", "[1;30m", "[1;34m", "[1;32m", "[1;36m",
                                              "[1;31m", "[1;35m", "[1;33m", "[1;37m"};
const char* const kBackgroundSequences[8] = {"[40m", "[44m", "[42m", "[46m", "[41m", "[45m", "[43m", "[47m"};

platform::TextScreen& Screen() { return *platform::env().screen; }

// Grey shades for a caller in monochrome.
int MonoForeground(int fg, int bg) {
  // Black stays black on a white background alone; elsewhere MonoBackground gives black, and black
  // text would vanish. Foreground 0 on background 3 becomes 7 on 0.
  if (fg == 0) return bg == 7 ? 0 : 7;
  if (fg >= 1 && fg <= 7) return 7;
  if (fg >= 9 && fg <= 15) return 15;
  return fg;  // 8, 16, negatives and others unchanged
}
int MonoBackground(int bg) {
  // A negative background passes through, so it still means "leave it as it is".
  if (bg >= 0 && bg <= 6) return 0;
  return bg;
}

// The local adapter in monochrome: what a colour becomes on the screen.
int LocalMonoForeground(int fg) {
  if (fg == 0) return 0;
  if (fg >= 1 && fg <= 7) return 7;
  if (fg == 8) return 8;
  return 15;
}

}  // namespace

std::string CursorText(int row, int col) {
  return std::string(1, kEsc) + "[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

std::string LocalEraseText() {
  return Session.LocalErase.empty() ? std::string("\x1d \x1d") : Session.LocalErase;
}
std::string RemoteEraseText() {
  // The default steps back, blanks the character and steps back again.
  return Session.RemoteErase.empty() ? std::string("\b \b") : Session.RemoteErase;
}

std::string ColorChangeText(int fg, int bg) {
  DoorSession& s = Session;
  if (s.ColorMode == 2) {
    // Without a new background, the one in force decides whether black stays readable.
    if (fg >= 0) fg = MonoForeground(fg, bg >= 0 ? bg : s.CurBg);
    if (bg >= 0) bg = MonoBackground(bg);
  }
  std::string fgText;
  std::string bgText;
  // Numbers outside 0 to 15 leave CurFg alone. That includes 16, which clears but keeps the
  // foreground.
  bool fgSet = fg >= 0 && fg <= 15;
  if (fgSet) {
    s.CurFg = static_cast<int16_t>(fg);
    fgText = std::string(1, kEsc) + kForegroundSequences[fg];
  } else if (fg == 16) {
    fgText = std::string(1, kEsc) + "[2J";
  }
  // The normal-intensity sequences begin with "0;", which resets the
  // caller's background; send the background again so it is kept.
  if (fg >= 0 && (fg < 8 || fg > 15) && bg < 0 && s.CurBg != 0) bg = s.CurBg;
  // A background added just above counts as set too: foreground 7 over background 1 sends both
  // sequences. Numbers above 7 send nothing and leave CurBg unchanged.
  bool bgSet = bg >= 0 && bg <= 7;
  if (bgSet) {
    s.CurBg = static_cast<int16_t>(bg);
    bgText = std::string(1, kEsc) + kBackgroundSequences[bg];
  }

  platform::TextScreen& screen = Screen();
  // Starting from the console's own attribute keeps whichever half is not being set.
  int localFg = screen.Attr() & 0x0F;
  int localBg = (screen.Attr() >> 4) & 0x07;
  if (s.LocalDisplay == 2) {
    bool pairForced = false;
    if (fgSet) {
      // CurBg already holds the new background here. Any colour above 0 becomes black on white, so
      // foreground 12 on background 1 gives attribute 0x70. The flag stops the background step
      // below from turning that white back to black.
      if (s.CurBg > 0) {
        localFg = 0;
        localBg = 7;
        pairForced = true;
      } else {
        localFg = LocalMonoForeground(fg);
      }
    }
    if (bgSet && !pairForced) localBg = bg == 7 ? 7 : 0;
  } else {
    if (fgSet) localFg = fg;
    if (bgSet) localBg = bg;
  }
  if (fgSet || bgSet) screen.SetColor(localFg, localBg);

  // The console clears after SetColor, and the caller's background goes ahead of the clear, so
  // both screens are blanked in the new background.
  if (fg == 16) {
    screen.Clear();
    return bgText + fgText;
  }
  // The foreground goes first because its "0;" would reset a background sent before it.
  return fgText + bgText;
}

void ChangeColor(int fg, int bg) {
  ProcScope proc("ChangeColor");
  std::string text = ColorChangeText(fg, bg);
  SendToCaller(text);
}

void ShowNow() {
  // Without a waiter there is nothing to flush and the call does nothing.
  if (platform::Waiter* waiter = platform::env().waiter) waiter->Flush();
}

// There is no ProcScope here, so Session.CurrentProc keeps naming the routine that asked for the
// drawing.
void DisplayAt(int row, int col, int fg, int bg, EchoMode mode) {
  DoorSession& s = Session;
  // Colours are set before any printing so the local text appears in them; foreground 16 therefore
  // clears before the text is drawn.
  std::string colorText = ColorChangeText(fg, bg);
  bool connected = CallerConnected();
  if (connected) CheckCarrier();
  // Asked again so that the send below goes by the state the carrier check leaves.
  connected = CallerConnected();

  // A bell would only beep the caller's terminal; it is kept for the sysop.
  std::string text = s.DisplayText;
  // This applies to a text that is one bell and nothing else; its colour and position are still
  // sent.
  if (connected && text == "\a") text.clear();

  std::string callerText;
  if (row > 0) callerText = CursorText(row, col);
  std::string localText;
  // Escape, J and a count is a code for moving right. With a count of 4 the caller's cursor skips
  // four cells, while the console prints four blanks.
  if (text.size() >= 2 && text[0] == kEsc && text[1] == 'J') {
    int64_t n = NumericValueRounded(text.substr(2));
    // ESC [ 0 C would move one column on most terminals; a count of 0 moves
    // nothing.
    if (n > 0) {
      if (n > 255) n = 255;
      callerText += std::string(1, kEsc) + "[" + std::to_string(n) + "C";
      localText.assign(static_cast<size_t>(n), ' ');
    }
  } else {
    callerText += text;
    localText = text;
  }
  if (mode == EchoMode::kLineEnd || mode == EchoMode::kCallerLineEnd || mode == EchoMode::kCallerOnly) {
    callerText += "\r\n";
  }

  // In kCallerOnly the console prints no text, but ColorChangeText has already changed its
  // colours.
  if (mode != EchoMode::kCallerOnly) {
    platform::TextScreen& screen = Screen();
    if (row > 0) {
      screen.SetCursor(row, col);
      screen.ShowCursor(false);
    }
    screen.Print(localText);
    if (mode == EchoMode::kLineEnd) screen.NewLine();
  }
  if (connected) SendRaw(colorText + callerText);
  s.DisplayText.clear();

}

void DisplayHere(int fg, int bg) { DisplayAt(-1, -1, fg, bg); }

void DisplayAt(const std::string& text, int row, int col, int fg, int bg, EchoMode mode) {
  // The text travels through Session.DisplayText, replacing whatever was waiting there.
  Session.DisplayText = text;
  DisplayAt(row, col, fg, bg, mode);
}

void DisplayHere(const std::string& text, int fg, int bg) {
  Session.DisplayText = text;
  DisplayAt(-1, -1, fg, bg);
}

CellInfo Attribute(int row, int col) {
  ProcScope proc("Attribute");
  platform::Cell cell = Screen().At(row, col);
  CellInfo info;
  info.ch = cell.ch;
  info.attr = cell.attr;
  info.fg = cell.attr % 16;
  // The high bit is kept, so this background runs from 0 to 15.
  info.bg = cell.attr / 16;
  return info;
}

void ClearLine(int fromRow, int col, int toRow) {
  ProcScope proc("ClearLine");
  platform::TextScreen& screen = Screen();
  std::string callerText;
  // Counts column 80 itself: from column 70 there are 11 cells to blank.
  int width = 81 - col;
  for (int r = fromRow; r <= toRow; ++r) {
    callerText += CursorText(r, col) + std::string(1, kEsc) + "[K";
    if (width > 0) {
      // Written straight into the cells: blanks up to column 80 never wrap
      // or scroll the window.
      screen.WriteDirect(r, col, std::string(static_cast<size_t>(width), ' '), screen.Attr());
    }
    screen.SetCursor(r, col);
    screen.ShowCursor(false);
  }
  SendToCaller(callerText);
}

SavedCells SaveCells(int top, int left, int bottom, int right) {
  platform::TextScreen& screen = Screen();
  SavedCells saved{top, left, bottom, right, {}};
  // Cells are stored row by row, left to right, and RestoreCells relies on that order.
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) saved.cells.push_back(screen.At(r, c));
  }
  return saved;
}

void RestoreCells(const SavedCells& saved) {
  platform::TextScreen& screen = Screen();
  // Written straight into the cells and sent as one text, so glyphs that
  // print as control codes cannot move the local cursor.
  std::string text;
  size_t index = 0;
  for (int r = saved.top; r <= saved.bottom; ++r) {
    text += CursorText(r, saved.left);
    int c = saved.left;
    while (c <= saved.right) {
      uint8_t attr = saved.cells[index].attr;
      std::string run;
      // The column is tested first, so the index is not used past the last cell. A run also ends
      // at the row's end, because the next row needs its own cursor position.
      while (c <= saved.right && saved.cells[index].attr == attr) {
        run += static_cast<char>(saved.cells[index].ch);
        ++c;
        ++index;
      }
      text += ColorChangeText(attr & 0x0F, (attr >> 4) & 0x07) + run;
    }
  }
  index = 0;
  for (int r = saved.top; r <= saved.bottom; ++r) {
    // The console gets the saved cells unchanged, whereas the caller's colours went through
    // ColorChangeText and may have become grey shades.
    for (int c = saved.left; c <= saved.right; ++c) screen.Set(r, c, saved.cells[index++]);
  }
  SendToCaller(text);
}

namespace {

// The caller's terminal as the console's text window shows it now.
platform::TextScreen TerminalAsTheConsoleShowsIt() {
  const platform::TextScreen& console = Screen();
  platform::TextScreen terminal;
  for (int row = console.WindowTop(); row <= console.WindowBottom(); ++row) {
    for (int col = 1; col <= platform::TextScreen::kCols; ++col) terminal.Set(row, col, console.At(row, col));
  }
  // Colour and cursor are copied too, so a file that sets neither carries on from where the
  // console stands.
  terminal.SetAttr(console.Attr());
  terminal.SetCursor(console.CursorRow(), console.CursorCol());
  return terminal;
}

}  // namespace

// ansi_ is built on terminal_, so terminal_ has to stay declared before it in the class.
SysopFileOutput::SysopFileOutput() : terminal_(TerminalAsTheConsoleShowsIt()), ansi_(terminal_) {}

void SysopFileOutput::Send(const std::string& bytes) {
  // The model must be drawn first, since the loops below compare the console with it.
  ansi_.Feed(bytes);
  platform::TextScreen& console = Screen();
  // Only the cells that changed, so the sysop's terminal redraws no more.
  for (int row = console.WindowTop(); row <= console.WindowBottom(); ++row) {
    for (int col = 1; col <= platform::TextScreen::kCols; ++col) {
      platform::Cell cell = terminal_.At(row, col);
      if (!(console.At(row, col) == cell)) console.Set(row, col, cell);
    }
  }
  console.SetAttr(terminal_.Attr());
  // A cursor below the window (the caller's rows 24 and 25) waits on the
  // window's last row.
  console.SetCursor(std::min(terminal_.CursorRow(), console.WindowBottom()), terminal_.CursorCol());
  SendToCaller(bytes);
}

void Scroll(int top, int left, int bottom, int right, int lines, int attr) {
  ProcScope proc("Scroll");
  Screen().ScrollWindow(top, left, bottom, right, lines, static_cast<uint8_t>(attr));
}

void ScrollTen() {
  ProcScope proc("ScrollTen");
  platform::TextScreen& screen = Screen();
  // Twelve steps of one row empty the 12-row top band and the 11-row bottom one.
  for (int step = 0; step < 12; ++step) {
    for (int band = 0; band < 2; ++band) {
      int top = band == 0 ? 1 : 13;
      int bottom = band == 0 ? 12 : 23;
      for (int w = 0; w < 5; ++w) {
        // Neighbours move in opposite directions; the bottom band starts
        // the other way round.
        bool down = ((w % 2) == 0) == (band == 0);
        // A count of -1 moves the strip down and 1 moves it up. The five strips are 16 columns
        // wide, the last covering 65 to 80.
        screen.ScrollWindow(top, 1 + 16 * w, bottom, 16 + 16 * w, down ? -1 : 1, 7);
      }
    }
    platform::env().waiter->Sleep(0.0075);
  }
}

void ScrollBox() {
  ProcScope proc("ScrollBox");
  platform::TextScreen& screen = Screen();
  // Each half is 40 columns wide and moves one column a step, so 40 steps empty it.
  for (int step = 0; step < 40; ++step) {
    for (int row = 3; row <= 16; ++row) {
      // The left half slides left and the right half slides right, opening a gap from the middle.
      screen.ShiftRow(row, 1, 40, false, 7);
      screen.ShiftRow(row, 41, 80, true, 7);
    }
    platform::env().waiter->Sleep(0.0075);
  }
}
