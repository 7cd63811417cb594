#include "platform/terminal_renderer.h"

#include <algorithm>

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <array>

namespace platform {

namespace {

// PC colour order to ANSI colour order (the same table both ways).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Each byte's glyph in UTF-8 (a zero byte shows as a blank).
const std::array<std::string, 256>& Glyphs() {
  static const std::array<std::string, 256> glyphs = [] {
    std::array<std::string, 256> table;
    for (int ch = 0; ch < 256; ++ch) table[ch] = Cp437ToUtf8(std::string(1, static_cast<char>(ch)));
    table[0] = " ";
    return table;
  }();
  return glyphs;
}

std::string CursorTo(int row, int col) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H"; }

}  // namespace

std::string TerminalRenderer::Sgr(uint8_t attr) {
  int fg = attr & 7;
  bool bright = (attr & 8) != 0;
  int bg = (attr >> 4) & 7;
  bool blink = (attr & 0x80) != 0;
  std::string s = "\x1b[0;";
  if (blink) s += "5;";
  s += std::to_string((bright ? 90 : 30) + kPcToAnsi[fg]);
  s += ";" + std::to_string(40 + kPcToAnsi[bg]) + "m";
  return s;
}

std::string TerminalRenderer::Update() {
  if (drawn_valid_ && screen_.Version() == drawn_version_ && screen_.Beeps() == rung_) return std::string();
  std::string out;
  bool full = !drawn_valid_;
  if (full) {
    drawn_row_ = drawn_col_ = 0;
    drawn_attr_ = drawn_visible_ = drawn_shape_ = -1;
  }
  // Hide the cursor while cells are drawn, so it does not flicker across.
  bool hidden_for_drawing = false;
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    for (int c = 1; c <= TextScreen::kCols; ++c) {
      Cell cell = screen_.At(r, c);
      Cell& drawn = drawn_[static_cast<size_t>((r - 1) * TextScreen::kCols + (c - 1))];
      if (!full && cell == drawn) continue;
      if (!hidden_for_drawing && drawn_visible_ != 0) {
        out += "\x1b[?25l";
        hidden_for_drawing = true;
        drawn_visible_ = 0;
      }
      if (drawn_row_ != r || drawn_col_ != c) out += CursorTo(r, c);
      if (drawn_attr_ != cell.attr) {
        out += Sgr(cell.attr);
        drawn_attr_ = cell.attr;
      }
      out += Glyphs()[cell.ch];
      drawn = cell;
      drawn_row_ = r;
      // After column 80 the terminal's cursor waits to wrap: its place is
      // not to be trusted.
      drawn_col_ = c < TextScreen::kCols ? c + 1 : 0;
      if (drawn_col_ == 0) drawn_row_ = 0;
    }
  }
  bool visible = screen_.CursorVisible() && screen_.CursorShape() != 2;
  if (visible) {
    if (drawn_row_ != screen_.CursorRow() || drawn_col_ != screen_.CursorCol()) {
      out += CursorTo(screen_.CursorRow(), screen_.CursorCol());
      drawn_row_ = screen_.CursorRow();
      drawn_col_ = screen_.CursorCol();
    }
    if (drawn_shape_ != screen_.CursorShape()) {
      // Steady underline in overwrite mode, steady block in insert mode.
      out += screen_.CursorShape() == 1 ? "\x1b[2 q" : "\x1b[4 q";
      drawn_shape_ = screen_.CursorShape();
    }
    if (drawn_visible_ != 1) {
      out += "\x1b[?25h";
      drawn_visible_ = 1;
    }
  } else if (drawn_visible_ != 0) {
    out += "\x1b[?25l";
    drawn_visible_ = 0;
  }
  // A bell leaves no cell behind: it is rung here, after the picture it
  // came with. A redraw in full rings nothing again.
  int bells = screen_.Beeps() - rung_;
  if (bells > 0) out.append(static_cast<size_t>(bells), '\a');
  rung_ = screen_.Beeps();
  drawn_valid_ = true;
  drawn_version_ = screen_.Version();
  return out;
}

void TerminalRenderer::Flush() {
  if (broken_) return;
  if (drawn_valid_ && screen_.Version() == drawn_version_ && screen_.Beeps() == rung_) return;
  Write(Update());
}

void TerminalRenderer::Write(const std::string& bytes) {
  // A terminal whose reader has stopped (a frozen window, a device nobody
  // reads) must never hold the door: write only what the terminal has room
  // for, in pieces small enough that a writable terminal takes them whole,
  // and give the picture up for now when it stays full.
  constexpr size_t kPiece = 256;
  constexpr int kStallMs = 250;
  constexpr int kStallsBeforeGivingUp = 4;
  size_t done = 0;
  while (done < bytes.size()) {
    struct pollfd p {};
    p.fd = fd_;
    p.events = POLLOUT;
    int ready = ::poll(&p, 1, kStallMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      // Redraw everything at a later flush, once the terminal drains.
      drawn_valid_ = false;
      if (++stalls_ >= kStallsBeforeGivingUp) broken_ = true;
      return;
    }
    if (ready < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      broken_ = true;  // hung up: the sysop's view is gone
      return;
    }
    size_t piece = std::min(kPiece, bytes.size() - done);
    ssize_t n = ::write(fd_, bytes.data() + done, piece);
    if (n > 0) {
      done += static_cast<size_t>(n);
      stalls_ = 0;
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    broken_ = true;
    return;
  }
}

}  // namespace platform
