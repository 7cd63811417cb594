// A screen of the library goes to the caller in one write: the same bytes
// as its pieces, gathered while it is drawn.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "door/door_session.h"
#include "door/output.h"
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
  EXPECT_THROW(DisplayScreen(6, false), platform::ProgramExit);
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

}  // namespace
