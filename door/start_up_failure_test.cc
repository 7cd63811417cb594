#include "door/start_up_failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/door_session.h"
#include "platform/program_state.h"

namespace {

// The sentence names what is wrong in at most two rows of 79 characters,
// broken at blanks; a word longer than a row (a long path) is broken where
// the row ends, what does not fit in two rows is cut with "...", control
// characters of a word from outside (a command-line word, a path) are
// blanks, and the full stop is added where the cause has none.
TEST(StartUpFailure, SentenceRows) {
  platform::ResetProgramState();
  Session.GameTitle = "Quintarra";
  const std::string longPath = "/srv/bbs/" + std::string(80, 'n') + "/DOOR.SYS";
  struct Case {
    std::string cause;
    std::vector<std::string> rows;
  } cases[] = {
      {"DOOR.SYS not found", {"Quintarra could not start: DOOR.SYS not found."}},
      {"DOOR.SYS not found.", {"Quintarra could not start: DOOR.SYS not found."}},
      {"  NODE=\x1b[2J3 names no node  ", {"Quintarra could not start: NODE= [2J3 names no node."}},
      {std::string(51, 'x'), {"Quintarra could not start: " + std::string(51, 'x') + "."}},
      {std::string(52, 'x'), {"Quintarra could not start:", std::string(52, 'x') + "."}},
      {"the file " + std::string(45, 'x'), {"Quintarra could not start: the file", std::string(45, 'x') + "."}},
      {std::string(60, 'x') + " not found", {"Quintarra could not start:", std::string(60, 'x') + " not found."}},
      {longPath + " not found", {"Quintarra could not start:", longPath.substr(0, 76) + "..."}},
      {"no " + longPath, {"Quintarra could not start: no", longPath.substr(0, 76) + "..."}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows = FailureSentenceRows(c.cause);
    for (const std::string& row : rows) EXPECT_LE(row.size(), 79u) << row;
    EXPECT_LE(rows.size(), static_cast<size_t>(kFailureSentenceRows));
    EXPECT_EQ(rows, c.rows) << c.cause;
  }
}

}  // namespace
