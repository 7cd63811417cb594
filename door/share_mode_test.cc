// The one sharing rule of the door's files, through the session's wrappers
// as every door, game and league file open uses it: in multi-node operation
// a shared open gives way to another node's exclusive hold and an exclusive
// one to another exclusive hold; a single node never locks, so nothing it
// opens is ever refused.
#include <gtest/gtest.h>

#include <memory>

#include "door/door_session.h"
#include "formats/share_mode.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"
#include "platform/run_time_error.h"

namespace {

class ShareModeTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::ResetProgramState(); }
  platform::FakeEnv env;
};

TEST_F(ShareModeTest, MultiNodeOperationLocksAndOneNodeNever) {
  using platform::Share;
  enum Mode { kShared, kExclusive };
  struct Case {
    bool multiNode;
    Mode mode;
    Share expected;
    bool refusedByExclusiveHolder;
    bool refusedBySharedHolder;
  } cases[] = {
      {true, kShared, Share::kShared, true, false},
      {true, kExclusive, Share::kExclusive, true, false},
      {false, kShared, Share::kNone, false, false},
      {false, kExclusive, Share::kNone, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.multiNode ? "multi-node " : "one node ") + (c.mode == kShared ? "shared" : "exclusive"));
    Session.MultiNodeOn = c.multiNode;
    Share share = c.mode == kShared ? SharedMode() : ExclusiveMode();
    EXPECT_EQ(share, c.mode == kShared ? SharedMode(c.multiNode) : ExclusiveMode(c.multiNode));
    EXPECT_EQ(share, c.expected);

    for (Share other : {Share::kExclusive, Share::kShared}) {
      env.files.Put("QUINTARA.DAT", std::string(504, 'x'));
      std::unique_ptr<platform::File> held = env.files.Open("QUINTARA.DAT", platform::Access::kReadWrite, other);
      bool refused = false;
      try {
        std::unique_ptr<platform::File> mine = env.files.Open("QUINTARA.DAT", platform::Access::kReadWrite, share);
        mine->ReadAt(0, 504);
      } catch (const platform::RunTimeError& e) {
        EXPECT_EQ(e.number(), platform::kSharingRefused);
        refused = true;
      }
      EXPECT_EQ(refused, other == Share::kExclusive ? c.refusedByExclusiveHolder : c.refusedBySharedHolder)
          << (other == Share::kExclusive ? "held exclusive" : "held shared");
    }
  }
}

}  // namespace
