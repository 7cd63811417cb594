// What the door sends leaves in as few writes as it can: a screen of the
// library is handed to the link in one piece, and what is drawn between two
// waits leaves in one write of a link that gathers, every wait (and every
// end of the door's running) writing what was gathered first.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "door/caller_line.h"
#include "door/door_session.h"
#include "door/error_trap.h"
#include "door/key_reading.h"
#include "door/line_editor.h"
#include "door/output.h"
#include "door/run_visit.h"
#include "door/screen_display.h"
#include "door/test_session.h"
#include "formats/test_screen_library.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"
#include "platform/run_time_error.h"

namespace {

const std::string E = "\x1b";

// Keeps every write apart; the caller's bytes can be held back, and the
// carrier lost, until a given carrier check.
class WriteLink : public platform::Link {
 public:
  void Send(std::string_view text) override {
    if (closed) sentAfterClose = true;
    writes.emplace_back(text);
  }
  bool DataWaiting() override { return checks > keyAfterChecks && !incoming.empty(); }
  int ReadByte() override {
    if (!DataWaiting()) return 0;
    int b = static_cast<unsigned char>(incoming.front());
    incoming.erase(0, 1);
    return b;
  }
  void Purge() override { incoming.clear(); }
  bool CarrierLost() override {
    int check = checks++;
    return checksBeforeLoss >= 0 && check >= checksBeforeLoss;
  }
  void Close() override { closed = true; }

  std::vector<std::string> writes;
  std::string incoming;
  int keyAfterChecks = -1;  // the incoming bytes wait from this check on
  int checksBeforeLoss = -1;  // never
  int checks = 0;
  bool closed = false;
  bool sentAfterClose = false;
};

class OutputBatchingTest : public ::testing::Test {
 protected:
  OutputBatchingTest() {
    env.env.link = &link;
    platform::ResetProgramState();
    env.screen.SetWindow(1, 23);
    Session.GameFileName = "QUINTARA";
    Session.GameTitle = "Quintarra";
    Session.Config.BbsName = "Lantern Cove";
    Session.ColorMode = 1;
    Session.LocalDisplay = 1;
    Session.PortOpen = true;
    Session.LocalMode = false;
  }
  platform::FakeEnv env;
  WriteLink link;
};

TEST_F(OutputBatchingTest, AScreenIsOneWriteOfItsPiecesInOrder) {
  struct Case {
    std::string data;
    std::string sent;
  } cases[] = {
      {Pos(3, 5) + "plain", At(3, 5) + "plain"},
      {Pos(2, 2) + E + "F\x0e" + E + "B\x01" + "menu" + E + "F0" + Pos(4, 9) + "x",
       At(2, 2) + E + "[1;33m" + E + "[44m" + "menu" + E + "[0;30m" + E + "[44m" + At(4, 9) + "x"},
      {Pos(1, 1) + "[" + E + "J\x04" + "]" + "@BBS~~~~~~~~@" + "!",
       At(1, 1) + "[" + E + "[4C" + "]" + "Lantern Cove " + "!"},
      // The clear byte inside a screen, in the background in force.
      {Pos(1, 1) + "a" + E + "F\x10" + "b", At(1, 1) + "a" + E + "[44m" + E + "[2J" + "b"},
  };
  for (const Case& c : cases) {
    Session.CurBg = 1;
    link.writes.clear();
    env.files.Put("QUINTARA.SLB", BuildTestLibrary({{5, c.data}}));
    DisplayScreen(5, false);
    SCOPED_TRACE(c.sent);
    ASSERT_EQ(link.writes.size(), 1u);
    EXPECT_EQ(link.writes[0], c.sent);
  }
}

TEST_F(OutputBatchingTest, TheClearGoesFirstThenTheScreenInOneWrite) {
  env.files.Put("QUINTARA.SLB", BuildTestLibrary({{1, Pos(2, 3) + E + "F\x0f" + "title" + Pos(4, 3) + "line"}}));
  DisplayScreen(1, true);
  ASSERT_EQ(link.writes.size(), 2u);
  EXPECT_EQ(link.writes[0], E + "[40m" + E + "[2J" + At(1, 1));
  EXPECT_EQ(link.writes[1], At(2, 3) + E + "[1;37m" + "title" + At(4, 3) + "line");
  EXPECT_EQ(env.screen.RowText(2, 3, 5), "title");
  EXPECT_EQ(env.screen.RowText(4, 3, 4), "line");
}

TEST_F(OutputBatchingTest, AnAbortKeySendsThePiecesUpToTheStopInOneWrite) {
  env.files.Put("QUINTARA.SLB", BuildTestLibrary({{7, Pos(1, 1) + "one" + Pos(2, 1) + "two" + Pos(3, 1) + "three"}}));
  Session.ScreenAbortable = true;
  Session.AbortKeys = "1234567A";
  struct Case {
    std::string key;
    int arrivesAtPiece;  // the key is read after this piece (from 0)
    std::string sent;
  } cases[] = {
      {"3", 0, At(1, 1)},
      {"3", 1, At(1, 1) + "one"},
      {"A", 3, At(1, 1) + "one" + At(2, 1) + "two"},
      // Not an abort key: the screen goes on to its end.
      {"9", 1, At(1, 1) + "one" + At(2, 1) + "two" + At(3, 1) + "three"},
  };
  for (const Case& c : cases) {
    link.writes.clear();
    link.checks = 0;
    link.keyAfterChecks = c.arrivesAtPiece;
    link.incoming = c.key;
    DisplayScreen(7, false);
    SCOPED_TRACE(c.sent);
    ASSERT_EQ(link.writes.size(), 1u);
    EXPECT_EQ(link.writes[0], c.sent);
    EXPECT_EQ(Session.LastKey, c.key == "9" ? "" : c.key);
  }
}

TEST_F(OutputBatchingTest, NothingIsSentOnceTheCarrierIsLostInsideAScreen) {
  env.files.Put("QUINTARA.SLB",
                BuildTestLibrary({{6, Pos(1, 1) + "one" + Pos(2, 1) + "two" + Pos(3, 1) + "three"}, {21, Pos(1, 1) + "gone"}}));
  // Lost at the third piece's carrier check.
  link.checksBeforeLoss = 2;
  EXPECT_THROW(RunVisit([&] { DisplayScreen(6, false); }), platform::ProgramExit);
  EXPECT_TRUE(link.closed);
  EXPECT_FALSE(link.sentAfterClose);
  EXPECT_TRUE(link.writes.empty());
  EXPECT_EQ(Session.ExitReason, ExitReason::kCarrierDropped);
  // The carrier screen was shown locally.
  EXPECT_EQ(env.screen.RowText(1, 1, 4), "gone");

  // The next screen of the next session is sent as usual.
  platform::ResetProgramState();
  Session.GameFileName = "QUINTARA";
  Session.PortOpen = true;
  link.checksBeforeLoss = -1;
  link.closed = false;
  DisplayScreen(6, false);
  ASSERT_EQ(link.writes.size(), 1u);
  EXPECT_EQ(link.writes[0], At(1, 1) + "one" + At(2, 1) + "two" + At(3, 1) + "three");
}

// A link that gathers as the door's links do: what it is handed is kept
// until a flush, a send or the close writes it in one piece. The line can
// be lost at the next write.
class GatheringLink : public platform::Link {
 public:
  void Send(std::string_view text) override {
    Gather(text);
    Flush();
  }
  void Gather(std::string_view text) override {
    if (lost) return;
    kept.append(text);
    if (!gathers) Flush();
  }
  bool Flush() override {
    if (kept.empty()) return true;
    std::string text;
    text.swap(kept);
    if (lost) return false;
    if (loseAtWrite) {
      lost = true;
      return false;
    }
    writes.push_back(text);
    return true;
  }
  bool DataWaiting() override { return !lost && !incoming.empty(); }
  int ReadByte() override {
    if (!DataWaiting()) return 0;
    int b = static_cast<unsigned char>(incoming.front());
    incoming.erase(0, 1);
    return b;
  }
  void Purge() override { incoming.clear(); }
  bool CarrierLost() override { return lost; }
  void Close() override {
    Flush();
    closed = true;
  }

  bool gathers = true;  // false: each piece is written as it comes
  bool loseAtWrite = false;
  bool lost = false;
  bool closed = false;
  std::string kept;
  std::vector<std::string> writes;
  std::string incoming;
};

class GatheredOutputTest : public ::testing::Test {
 protected:
  GatheredOutputTest() {
    env.env.link = &link;
    env.clock.Set("06-15-2026", 12 * 3600.0);
    StartTestSession({.remote = true, .minutes = 60, .user = "ALICE TESTER"});
    env.screen.SetWindow(1, 23);
    env.files.Put("QUINTARA.SLB", BuildTestLibrary({{21, Pos(2, 3) + "Carrier lost"}}));
    env.waiter.on_wait = [this](double) {
      ++waits;
      if (!link.kept.empty()) ++waitsWithTextKept;
      if (waits == 1) link.incoming += keyAtFirstWait;
    };
  }
  platform::FakeEnv env;
  GatheringLink link;
  int waits = 0;
  int waitsWithTextKept = 0;
  std::string keyAtFirstWait;
};

// Every way the door waits, or stops running on, writes what was drawn
// before it, in one write and first: nothing drawn is kept from the caller
// while the door waits.
TEST_F(GatheredOutputTest, EveryWaitAndEveryEndWritesWhatWasDrawnFirst) {
  struct Way {
    const char* name;
    std::function<void()> go;
    std::string key;  // arrives at the first wait
    bool waits;
  };
  const Way ways[] = {
      {"a key", [] { GetKey(kAnyKey); }, "k", true},
      {"a line typed", [] { KeyBrd(5, 5, 15, 0, 10, kAnyKey, 0); }, "ab\r", true},
      {"a pause", [] { TimeDelay(2, false); }, "", true},
      {"a pause a key ends", [] { TimeDelay(2, true); }, "", true},
      {"a wait for a key", [] { WaitForKey(1); }, "", true},
      {"a pause that keeps the keys", [] { PauseKeepingKeys(1); }, "", true},
      {"the rest of an escape sequence", [this] {
         link.incoming = "\x1b";
         CallerKey();
       }, "", true},
      {"the sharing retry", [] {
         Session.MultiNodeOn = true;
         ErrorTrap(platform::kSharingRefused);
       }, "", true},
      {"a retry's sleep", [] { platform::env().waiter->Sleep(1); }, "", true},
      {"the sysop's scroll", [] { ScrollTen(); }, "", true},
      {"the waiting screen", [] { ShowNow(); }, "", false},
      {"the visit's end", [] { RunExitSequence(); }, "", false},
      {"the failure screen", [] { ErrorReport(75); }, "", false},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    StartTestSession({.remote = true, .minutes = 60, .user = "ALICE TESTER"});
    link = GatheringLink();
    waits = waitsWithTextKept = 0;
    keyAtFirstWait = way.key;
    DisplayAt("drawn", 3, 4, 14, 1);
    ClearLine(5, 1, 5);
    const std::string drawn = E + "[1;33m" + E + "[44m" + At(3, 4) + "drawn" + At(5, 1) + E + "[K";
    ASSERT_EQ(link.kept, drawn);
    ASSERT_TRUE(link.writes.empty());
    try {
      RunVisit(way.go);
    } catch (const platform::ProgramExit&) {
    }
    ASSERT_FALSE(link.writes.empty());
    EXPECT_EQ(link.writes[0].substr(0, drawn.size()), drawn);
    EXPECT_EQ(waitsWithTextKept, 0);
    if (way.waits) {
      EXPECT_GT(waits, 0);
    } else {
      EXPECT_TRUE(link.kept.empty());
    }
  }
}

// The line lost as the gathered text is written ends the visit as a send
// that fails does: a lost carrier, the carrier's screen shown locally,
// nothing more written, and no more waiting than the one that found it.
TEST_F(GatheredOutputTest, ALineLostAsTheDrawingIsWrittenEndsTheVisitAsALostCarrier) {
  struct Case {
    const char* name;
    bool gathers;
  } cases[] = {{"lost as each piece is written", false}, {"lost as the gathered text is written", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartTestSession({.remote = true, .minutes = 60, .user = "ALICE TESTER"});
    env.screen.SetWindow(1, 23);
    link = GatheringLink();
    link.gathers = c.gathers;
    link.loseAtWrite = true;
    waits = waitsWithTextKept = 0;
    double before = env.waiter.waited;
    DisplayAt("Your move", 3, 4, 14, 0);
    EXPECT_THROW(RunVisit([] { GetKey(kAnyKey); }), platform::ProgramExit);
    EXPECT_EQ(Session.ExitReason, ExitReason::kCarrierDropped);
    EXPECT_TRUE(Session.LocalMode);
    EXPECT_EQ(env.screen.RowText(2, 3, 12), "Carrier lost");
    EXPECT_TRUE(link.closed);
    EXPECT_TRUE(link.writes.empty());
    EXPECT_EQ(env.waiter.waited, before);
  }
}

}  // namespace
