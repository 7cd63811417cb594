// What the door sends its caller to draw the game: the game panel, a new
// hand, one deal, and the redraw of panel and board (the R key) with every
// card dealt, counted in bytes and in writes on the caller's line, with the
// bytes split into text, cursor places, colours and other sequences. The
// link is the door's own (a descriptor link, as a socket, a pipe or a
// serial line gets) on a sequenced-packet socket, so each write it makes
// arrives at the caller's end as one record; each operation ends as the
// game's do, with the wait for the caller's next key. The goal is one write
// a wait: one for an operation, two for the new hand, which pauses a second
// after its "Done!". The pieces the drawing hands the link are counted
// beside it. A caller's terminal is followed through the bytes to find the
// sequences that change nothing on it (a colour already set, a place the
// cursor is already at): the drawing routines send a colour whenever one
// is given, so these show what a drawing call costs, not a fault of the
// sending.
//
//   panel_output_perftest

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_session.h"
#include "door/key_reading.h"
#include "door/test_session.h"
#include "formats/test_screen_library.h"
#include "game/board_render.h"
#include "game/game_test_support.h"
#include "game/game_state.h"
#include "game/hands_file.h"
#include "game/main_flow.h"
#include "league/league.h"
#include "league/league_state.h"
#include "platform/fake_env.h"
#include "platform/fd_link.h"
#include "platform/link.h"

namespace {

// The door's link on one end of a sequenced-packet socket pair; the
// caller's end reads back each write as it was made.
class CallerLine {
 public:
  CallerLine() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) return;
    caller_ = fds[1];
    link_ = std::make_unique<platform::FdLink>(fds[0], fds[0], true);
  }
  ~CallerLine() {
    link_.reset();
    if (caller_ >= 0) close(caller_);
  }
  bool ok() const { return link_ != nullptr; }
  platform::Link& link() { return *link_; }
  // The writes that have arrived since the last call, each whole.
  std::vector<std::string> Writes() {
    std::vector<std::string> writes;
    std::vector<char> buffer(1 << 20);
    for (;;) {
      ssize_t n = recv(caller_, buffer.data(), buffer.size(), MSG_DONTWAIT);
      if (n <= 0) break;
      writes.emplace_back(buffer.data(), static_cast<size_t>(n));
    }
    return writes;
  }

 private:
  int caller_ = -1;
  std::unique_ptr<platform::FdLink> link_;
};

// Passes everything on to the door's link, counting the pieces the door
// hands it.
class CountingLink : public platform::Link {
 public:
  explicit CountingLink(platform::Link& inner) : inner_(inner) {}
  void Send(std::string_view text) override {
    ++pieces;
    inner_.Send(text);
  }
  void Gather(std::string_view text) override {
    ++pieces;
    inner_.Gather(text);
  }
  bool Flush() override { return inner_.Flush(); }
  bool DataWaiting() override { return inner_.DataWaiting(); }
  int ReadByte() override { return inner_.ReadByte(); }
  void Purge() override { inner_.Purge(); }
  bool CarrierLost() override { return inner_.CarrierLost(); }
  void Close() override { inner_.Close(); }
  int Fd() const override { return inner_.Fd(); }

  size_t pieces = 0;

 private:
  platform::Link& inner_;
};

// The caller's terminal as far as the counting needs it: the cursor and
// the colour state of the SGR sequences the door uses.
struct Terminal {
  int row = 1, col = 1;
  int bold = 0, fg = 37, bg = 40;
};

struct Tally {
  size_t writes = 0, bytes = 0;
  size_t textBytes = 0;
  size_t cursorSeqs = 0, cursorBytes = 0;
  size_t colourSeqs = 0, colourBytes = 0;
  size_t otherSeqs = 0, otherBytes = 0;
  size_t neutralColourSeqs = 0, neutralColourBytes = 0;
  size_t neutralCursorSeqs = 0, neutralCursorBytes = 0;
  size_t colourOnlyWrites = 0;
};

void ApplySgr(Terminal& t, const std::string& params) {
  std::stringstream in(params.empty() ? std::string("0") : params);
  std::string item;
  while (std::getline(in, item, ';')) {
    int n = item.empty() ? 0 : std::stoi(item);
    if (n == 0) {
      t.bold = 0;
      t.fg = 37;
      t.bg = 40;
    } else if (n == 1) {
      t.bold = 1;
    } else if (n >= 30 && n <= 37) {
      t.fg = n;
    } else if (n >= 40 && n <= 47) {
      t.bg = n;
    }
  }
}

void Count(Tally& tally, Terminal& t, const std::string& write) {
  ++tally.writes;
  tally.bytes += write.size();
  bool onlyColour = !write.empty();
  size_t i = 0;
  while (i < write.size()) {
    unsigned char c = static_cast<unsigned char>(write[i]);
    if (c == 27 && i + 1 < write.size() && write[i + 1] == '[') {
      size_t end = i + 2;
      while (end < write.size() && !(write[end] >= 0x40 && write[end] <= 0x7e)) ++end;
      if (end >= write.size()) break;
      std::string params = write.substr(i + 2, end - i - 2);
      char final = write[end];
      size_t length = end - i + 1;
      if (final == 'm') {
        Terminal before = t;
        ApplySgr(t, params);
        ++tally.colourSeqs;
        tally.colourBytes += length;
        if (before.bold == t.bold && before.fg == t.fg && before.bg == t.bg) {
          ++tally.neutralColourSeqs;
          tally.neutralColourBytes += length;
        }
      } else if (final == 'H' || final == 'C') {
        onlyColour = false;
        int row = t.row, col = t.col;
        if (final == 'H') {
          size_t semi = params.find(';');
          row = params.empty() ? 1 : std::stoi(params.substr(0, semi));
          col = semi == std::string::npos ? 1 : std::stoi(params.substr(semi + 1));
        } else {
          col += params.empty() ? 1 : std::stoi(params);
        }
        ++tally.cursorSeqs;
        tally.cursorBytes += length;
        if (row == t.row && col == t.col) {
          ++tally.neutralCursorSeqs;
          tally.neutralCursorBytes += length;
        }
        t.row = row;
        t.col = col;
      } else {
        onlyColour = false;
        ++tally.otherSeqs;
        tally.otherBytes += length;
        if (final == 'J') t.row = t.col = 1;
      }
      i = end + 1;
      continue;
    }
    onlyColour = false;
    ++tally.textBytes;
    if (c == '\r') t.col = 1;
    else if (c == '\n') ++t.row;
    else if (c == '\b') --t.col;
    else ++t.col;
    ++i;
  }
  if (onlyColour) ++tally.colourOnlyWrites;
}

void Report(const char* what, const std::vector<std::string>& writes, size_t pieces, int waits, Terminal& terminal) {
  Tally t;
  for (const std::string& w : writes) Count(t, terminal, w);
  std::printf("%s\n", what);
  std::printf("  %6zu bytes in %4zu writes (%.1f bytes a write); %.2f s at 38,400 bps, %.2f s at 2,400 bps\n", t.bytes,
              t.writes, t.writes ? static_cast<double>(t.bytes) / static_cast<double>(t.writes) : 0.0,
              static_cast<double>(t.bytes) * 10 / 38400, static_cast<double>(t.bytes) * 10 / 2400);
  std::printf("  %zu writes for %d waits (goal 1 a wait)  %s; drawn in %zu pieces handed to the link\n", t.writes, waits,
              t.writes <= static_cast<size_t>(waits) ? "ok" : "OVER GOAL", pieces);
  std::printf("  text %zu bytes; cursor places %zu (%zu bytes); colours %zu (%zu bytes); other sequences %zu (%zu bytes)\n",
              t.textBytes, t.cursorSeqs, t.cursorBytes, t.colourSeqs, t.colourBytes, t.otherSeqs, t.otherBytes);
  std::printf("  changing nothing on the caller's screen: colours %zu (%zu bytes), cursor places %zu (%zu bytes); writes of a colour alone %zu\n",
              t.neutralColourSeqs, t.neutralColourBytes, t.neutralCursorSeqs, t.neutralCursorBytes, t.colourOnlyWrites);
}

}  // namespace

int main() {
  platform::FakeEnv fake;
  CallerLine line;
  if (!line.ok()) {
    std::printf("no socket pair for the caller's line\n");
    return 1;
  }
  CountingLink link(line.link());
  fake.env.link = &link;
  std::string library = BuiltLibrary();
  if (library.empty()) {
    std::printf("no screen library in %s\n", QUINTARA_BIN_DIR);
    return 1;
  }
  fake.files.Put("QUINTARA.SLB", library);

  game_test::StartGameVisit(fake, {.remote = true, .minutes = 60, .user = "ALICE TESTER"});
  ShuffleMonth();
  OnLineLogIn(League.Player, League.Online);

  // The caller's terminal carries on from one drawing to the next, as it
  // does during a visit.
  Terminal terminal;
  line.Writes();  // what the set-up sent
  auto measure = [&](const char* what, auto&& draw) {
    link.pieces = 0;
    int waitsBefore = fake.waiter.waits;
    draw();
    // The game's next step: the wait for the caller's key.
    WaitForKey(1.0);
    Report(what, line.Writes(), link.pieces, fake.waiter.waits - waitsBefore, terminal);
  };
  measure("game panel (ShowGamePanel)", [] { ShowGamePanel(); });
  measure("new hand (StartHand: counts, preparation and its second's pause, first four cards, board overlay, cursor)",
          [] { StartHand(); });
  measure("one deal (Enter: four cards and the stock count)", [] { DealRound(); });
  for (int deal = 0; deal < 11; ++deal) DealRound();
  WaitForKey(1.0);
  line.Writes();  // the deals up to a full board, not measured
  measure("redraw of panel and board, 13 cards a column (R: ShowGamePanel and StartHand)", [] {
    Game.RedrawOnly = true;
    ShowGamePanel();
    StartHand();
  });
  measure("cursor move (EraseCursor and DrawCursor)", [] {
    EraseCursor();
    Game.Hand.CursorColumn = 2;
    DrawCursor();
  });
  return 0;
}
