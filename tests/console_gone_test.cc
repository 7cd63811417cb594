// The companion programs end when their console goes: the sysop's terminal
// hangs up (its keyboard reaches the end of its input) while zv_setup or
// zv_edit waits for a key, at any of their questions, and the program ends
// at once with status 1, writing nothing more, instead of waiting a minute
// at a time for ever.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "editor/record_editor.h"
#include "formats/node_table.h"
#include "formats/player_file.h"
#include "formats/test_screen_library.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"
#include "platform/run_time_error.h"
#include "setup/setup_program.h"

namespace {

struct Stage {
  const char* name;
  bool editor;  // zv_edit, else zv_setup
  std::vector<platform::PcKey> keys;
};

platform::PcKey Char(int ch) { return {static_cast<uint8_t>(ch), 0}; }
platform::PcKey Scan(uint8_t scan) { return {0, scan}; }
std::vector<platform::PcKey> Downs(int n) { return std::vector<platform::PcKey>(n, Scan(platform::scan::kDown)); }
std::vector<platform::PcKey> Then(std::vector<platform::PcKey> a, const std::vector<platform::PcKey>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ConsoleGone, TheCompanionProgramsEndAtOnceAtEveryQuestion) {
  using platform::scan::kDel;
  const Stage stages[] = {
      {"setup: the first field", false, {}},
      {"setup: a field further down", false, Downs(4)},
      {"setup: the save question", false, {Char(27)}},
      {"setup: the question for a new node table", false, Then(Downs(10), {Char(13)})},
      {"setup: the node table", false, Then(Downs(10), {Char(13), Char('y')})},
      {"setup: a node's fields", false, Then(Downs(10), {Char(13), Char('y'), Char(13)})},
      {"editor: the list", true, {}},
      {"editor: a record's fields", true, {Char(13)}},
      {"editor: the question on leaving a record", true, {Char(13), Char(27)}},
      {"editor: the delete question", true, {Scan(kDel)}},
  };
  PlayerRec player;
  player.PlayerName = "ADA WREN";
  const std::string players = EncodePlayer(player) + EncodePlayer(player);
  for (const Stage& stage : stages) {
    SCOPED_TRACE(stage.name);
    platform::FakeEnv fake;
    platform::ResetProgramState();
    fake.files.Put("QUINTARA.SLB", BuiltLibrary());
    if (stage.editor) fake.files.Put("QUINTARA.DAT", players);
    std::deque<platform::PcKey> keys(stage.keys.begin(), stage.keys.end());
    // The files the programs write, as they were when the console went.
    auto files = [&fake] {
      std::vector<std::string> contents;
      for (const char* name : {"QUINTARA.CFG", kNodeTableFileName, "QUINTARA.DAT", "QUINTARA.OLD"}) {
        contents.push_back(fake.files.Exists(name) ? fake.files.Get(name) : "(none)");
      }
      return contents;
    };
    std::vector<std::string> whenClosed;
    bool closed = false;
    bool waitedAfterClosing = false;
    fake.waiter.on_wait = [&](double seconds) {
      if (seconds < kKeyWaitSeconds) return;  // a timed pause
      if (!keys.empty()) {
        fake.keyboard.Push(keys.front());
        keys.pop_front();
      } else if (!closed) {
        fake.keyboard.Close();
        closed = true;
        whenClosed = files();
      } else {
        waitedAfterClosing = true;
        throw platform::ProgramExit{-1};
      }
    };
    std::optional<int> status;
    try {
      status = stage.editor ? RunRecordEditor() : RunSetupProgram();
    } catch (const platform::ProgramExit& e) {
      status = e.status;
    }
    EXPECT_TRUE(keys.empty()) << keys.size() << " keys were not read";
    EXPECT_TRUE(closed) << "the program ended before its question";
    EXPECT_FALSE(waitedAfterClosing) << "the program waited for a key after its console had gone";
    EXPECT_EQ(status, kConsoleGoneStatus);
    EXPECT_EQ(files(), whenClosed) << "written after the console had gone";
    EXPECT_FALSE(fake.files.Exists("QUINTARA.CFG"));
  }
}

}  // namespace
