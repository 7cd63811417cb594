#include "platform/terminal_renderer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "platform/ansi_interpreter.h"

namespace platform {
namespace {

class RendererTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    fcntl(fds_[1], F_SETFL, O_NONBLOCK);
    // Room for a full redraw without a reader.
    fcntl(fds_[1], F_SETPIPE_SZ, 1 << 20);
  }
  void TearDown() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  std::string Drain() {
    std::string out;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fds_[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    return out;
  }
  // What a terminal shows after the bytes: the renderer's glyphs turned back
  // into CP437 and the sequences interpreted.
  void Replay(const std::string& bytes) { terminal_.Feed(Utf8ToCp437(bytes)); }
  void ExpectSameCells() {
    for (int r = 1; r <= TextScreen::kRows; ++r)
      for (int c = 1; c <= TextScreen::kCols; ++c) ASSERT_EQ(shown_.At(r, c), screen_.At(r, c)) << r << "," << c;
  }

  int fds_[2];
  TextScreen screen_;
  TextScreen shown_;
  AnsiInterpreter terminal_{shown_};
};

TEST_F(RendererTest, DrawsEveryCellWithItsColours) {
  // Make the far side start from a different picture, so every cell must be drawn.
  shown_.SetColor(1, 1);
  shown_.ClearAll();
  screen_.SetColor(14, 1);
  screen_.SetCursor(2, 3);
  screen_.Print("Quintarra \xC9\xCD\xBB \x82");
  for (int attr = 0; attr < 256; ++attr) screen_.WriteDirect(5 + attr / 80, 1 + attr % 80, "#", attr);
  screen_.WriteDirect(25, 70, "bottom end", 0x4F);
  TerminalRenderer renderer(screen_, fds_[1]);
  renderer.Flush();
  Replay(Drain());
  ExpectSameCells();
}

TEST_F(RendererTest, SendsOnlyWhatChanged) {
  TerminalRenderer renderer(screen_, fds_[1]);
  renderer.Flush();
  Replay(Drain());
  renderer.Flush();
  EXPECT_EQ(Drain(), "");  // nothing changed: nothing written

  screen_.WriteDirect(10, 20, "AB", 0x1E);
  renderer.Flush();
  std::string update = Drain();
  EXPECT_NE(update.find("\x1b[10;20H"), std::string::npos) << update;
  EXPECT_NE(update.find("AB"), std::string::npos);
  EXPECT_LT(update.size(), 60u) << update;
  Replay(update);
  ExpectSameCells();

  // A change that leaves the cells as they were writes only the cursor.
  screen_.WriteDirect(10, 20, "AB", 0x1E);
  renderer.Flush();
  EXPECT_EQ(Drain(), "");
}

TEST_F(RendererTest, ControlGlyphsAndZeroCells) {
  screen_.WriteDirect(1, 1, std::string("\x01\x1b\r\x00", 4), 7);
  TerminalRenderer renderer(screen_, fds_[1]);
  std::string out = renderer.Update();
  EXPECT_NE(out.find("\u263A\u2190\u266A "), std::string::npos);  // smiley, arrow, note, blank
  EXPECT_EQ(out.find('\r'), std::string::npos);
}

TEST_F(RendererTest, CursorPlacementVisibilityAndShape) {
  TerminalRenderer renderer(screen_, fds_[1]);
  screen_.SetCursor(7, 9);
  std::string first = renderer.Update();
  EXPECT_EQ(first.substr(first.size() - 17), "\x1b[7;9H\x1b[4 q\x1b[?25h");
  Replay(first);
  EXPECT_EQ(shown_.CursorRow(), 7);
  EXPECT_EQ(shown_.CursorCol(), 9);

  screen_.ShowCursor(false);
  EXPECT_EQ(renderer.Update(), "\x1b[?25l");
  screen_.ShowCursor(true);
  screen_.SetCursorShape(1);
  EXPECT_EQ(renderer.Update(), "\x1b[2 q\x1b[?25h");
  screen_.SetCursorShape(2);  // hidden shape
  EXPECT_EQ(renderer.Update(), "\x1b[?25l");
  screen_.SetCursorShape(0);
  screen_.SetCursor(8, 1);
  EXPECT_EQ(renderer.Update(), "\x1b[8;1H\x1b[4 q\x1b[?25h");
  // A changed cell hides the cursor while drawing, then puts it back.
  screen_.WriteDirect(1, 1, "z", 7);
  EXPECT_EQ(renderer.Update(), "\x1b[?25l\x1b[1;1Hz\x1b[8;1H\x1b[?25h");  // colour already current
  screen_.WriteDirect(1, 2, "y", 0x9C);
  EXPECT_EQ(renderer.Update(), "\x1b[?25l\x1b[1;2H\x1b[0;5;91;44my\x1b[8;1H\x1b[?25h");
}

TEST_F(RendererTest, InvalidateRedrawsEverything) {
  TerminalRenderer renderer(screen_, fds_[1]);
  renderer.Flush();
  Drain();
  renderer.Invalidate();
  renderer.Flush();
  std::string all = Drain();
  EXPECT_GE(all.size(), 2000u);
}

TEST_F(RendererTest, StopsWritingWhenTheTerminalIsGone) {
  close(fds_[0]);
  fds_[0] = open("/dev/null", O_RDONLY);
  signal(SIGPIPE, SIG_IGN);
  TerminalRenderer renderer(screen_, fds_[1]);
  renderer.Flush();
  EXPECT_TRUE(renderer.Broken());
  screen_.Print("x");
  renderer.Flush();  // no crash, no write
  EXPECT_TRUE(renderer.Broken());
}

TEST_F(RendererTest, ATerminalNobodyReadsNeverHoldsTheDoor) {
  // A blocking, small pipe that is already full: the writer would block for
  // ever if the renderer simply wrote.
  int blocking[2];
  ASSERT_EQ(pipe(blocking), 0);
  fcntl(blocking[1], F_SETPIPE_SZ, 4096);
  fcntl(blocking[1], F_SETFL, O_NONBLOCK);
  std::string fill(1 << 16, 'x');
  while (write(blocking[1], fill.data(), fill.size()) > 0) {
  }
  fcntl(blocking[1], F_SETFL, 0);
  TerminalRenderer renderer(screen_, blocking[1]);
  for (int i = 0; i < 3; ++i) {
    screen_.Print("y");
    renderer.Flush();  // returns after a short wait each time
    EXPECT_FALSE(renderer.Broken());
  }
  renderer.Flush();
  EXPECT_TRUE(renderer.Broken());  // given up after a few full flushes
  close(blocking[0]);
  close(blocking[1]);
}

TEST_F(RendererTest, RedrawsInFullOnceAStalledTerminalDrains) {
  fcntl(fds_[1], F_SETPIPE_SZ, 4096);
  std::string fill(1 << 16, 'x');
  while (write(fds_[1], fill.data(), fill.size()) > 0) {
  }
  TerminalRenderer renderer(screen_, fds_[1]);
  screen_.Print("Hello");
  renderer.Flush();  // stalls: nothing of the picture gets through
  EXPECT_FALSE(renderer.Broken());
  Drain();
  fcntl(fds_[1], F_SETPIPE_SZ, 1 << 20);
  renderer.Flush();
  Replay(Drain());
  ExpectSameCells();
}

}  // namespace
}  // namespace platform
