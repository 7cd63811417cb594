// The built zv_setup and zv_edit on a pseudo-terminal, as the sysop runs
// them: keys typed one at a time once the screen shows the program waiting,
// the terminal's picture rebuilt from what the program draws, and the files
// it leaves behind checked byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "formats/player_file.h"
#include "platform/text_screen.h"
#include "platform/utf8.h"
#include "tests/caller_harness.h"

namespace {

namespace fs = std::filesystem;

constexpr double kPatience = 15.0;  // seconds for the program to show a step

using e2e::ReadFile;
using e2e::WriteFile;

// A fresh directory holding the built screen library; removed at the end.
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/quintara_companion_XXXXXX";
    path = mkdtemp(name);
    fs::copy_file(std::string(QUINTARA_BIN_DIR) + "/QUINTARA.SLB", path + "/QUINTARA.SLB");
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string File(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

// One of the build's programs on the sysop's terminal, with the checks of
// what the terminal shows at a place.
class PtyProgram : public e2e::OnTerminal {
 public:
  PtyProgram(const std::string& program, const std::string& dir)
      : OnTerminal({std::string(QUINTARA_BIN_DIR) + "/" + program}, dir) {}

  bool started() const { return terminal != nullptr; }

  // Waits until the terminal shows `text` at (row, col).
  bool WaitFor(int row, int col, const std::string& text) {
    return terminal->WaitUntil(
        [&] { return terminal->screen.RowText(row, col, static_cast<int>(text.size())) == text; }, kPatience);
  }
  // Waits until the cell at (row, col) has the attribute.
  bool WaitForAttr(int row, int col, uint8_t attr) {
    return terminal->WaitUntil([&] { return terminal->screen.At(row, col).attr == attr; }, kPatience);
  }

  void Type(const std::string& bytes) { terminal->Send(bytes); }
  // A lone Esc: nothing follows it, so the keyboard takes it as the key.
  void Esc() { Type("\x1b"); }

  // Waits for the program to end; its exit status, or -1.
  int ExitStatus() { return Ended(kPatience).value_or(-1); }

  std::string Dump() const {
    std::string text;
    for (int row = 1; row <= 25; ++row) text += platform::Cp437ToUtf8(terminal->screen.RowText(row)) + "\n";
    return text;
  }
};

#define STEP(call) ASSERT_TRUE(call) << "at " #call "\n" << program.Dump()

TEST(CompanionEndToEnd, SetupWritesTheConfigurationAndTheNodeTable) {
  TempDir dir;
  PtyProgram program("zv_setup", dir.path);
  ASSERT_TRUE(program.started());
  // A new site: after the notice, field 1 with its help.
  STEP(program.WaitFor(19, 4, "The name of your bulletin board"));
  program.Type("Quintarra Test BBS\r");
  STEP(program.WaitFor(18, 4, "SYSOP NAME"));
  program.Type("Sam Sysop\r");
  STEP(program.WaitFor(18, 4, "MULTI-NODE DOOR"));
  program.Type("y");  // fills the field; the field stays
  STEP(program.WaitFor(4, 28, "Y"));
  program.Type("\r");
  STEP(program.WaitFor(18, 4, "KEEP A LOG"));
  program.Type("y\r");
  STEP(program.WaitFor(18, 4, "BBS SOFTWARE"));
  program.Type("3\r");
  STEP(program.WaitFor(6, 28, "PCBoard "));
  STEP(program.WaitFor(7, 28, "DOOR.SYS"));
  STEP(program.WaitFor(11, 28, "PCBNODE"));
  STEP(program.WaitFor(18, 4, "DROP FILE NAME"));
  // Down to field 11, one field at a time.
  const char* helps[] = {"TEXT BULLETIN PATH", "ANSI BULLETIN PATH", "COMMENT LINE", "NODE NUMBER VARIABLE",
                         "NODE TABLE DIRECTORY"};
  for (const char* help : helps) {
    program.Type("\x1b[B");
    STEP(program.WaitFor(18, 4, help));
  }
  program.Type("\r");
  STEP(program.WaitFor(14, 30, "There is no DOORINFO.DAT"));
  program.Type("y");
  STEP(program.WaitFor(3, 8, "\xC9\xCD Node table DOORINFO.DAT"));
  STEP(program.WaitFor(6, 10, "  001 \xB3 03F8 \xB3  4  \xB3 "));
  program.Type("\r");
  STEP(program.WaitFor(18, 4, "PORT"));
  program.Type("\x1b" "c" "03E8");  // Alt-C, then the new port
  STEP(program.WaitFor(6, 18, "03E8"));
  program.Esc();  // done with the node: written
  STEP(program.WaitFor(18, 4, "NODE TABLE "));
  program.Esc();  // back to the form
  STEP(program.WaitFor(18, 4, "NODE TABLE DIRECTORY"));
  program.Esc();  // the table exists: on to the save prompt
  STEP(program.WaitFor(18, 4, "LEAVE SETUP"));
  program.Type("y");
  EXPECT_EQ(program.ExitStatus(), 0) << program.Dump();
  EXPECT_TRUE(program.WaitFor(5, 14, "Quintarra setup is complete.")) << program.Dump();

  EXPECT_EQ(ReadFile(dir.File("QUINTARA.CFG")),
            "Quintarra Test BBS\r\nSam Sysop\r\nY\r\nLOG\r\nPCBoard\r\nDOOR.SYS\r\n\r\n\r\n\r\nPCBNODE\r\n"
            "\r\n\r\n\r\n\r\n");
  std::string table = ReadFile(dir.File("DOORINFO.DAT"));
  ASSERT_EQ(table.size(), 250u * 46u);
  EXPECT_EQ(table.substr(0, 46), "03E84 " + std::string(40, ' '));
  EXPECT_EQ(table.substr(46, 46), "02F83 " + std::string(40, ' '));
}

PlayerRec Player(const std::string& name, int score) {
  PlayerRec p;
  p.PlayerName = name;
  p.MonthScore = Score{score} * kScoreUnit;
  p.DaysPlayed = 2;
  p.LastPlayed = "01-02-2026";
  for (size_t d = 1; d <= 31; ++d) p.HandsAllowed[d] = 3;
  return p;
}

TEST(CompanionEndToEnd, EditorEditsThenDeletesWithTheBackup) {
  TempDir dir;
  WriteFile(dir.File("QUINTARA.DAT"), EncodePlayer(Player("JOHN SMITH", 1200)) + EncodePlayer(Player("MARY JONES", 3400)));
  PtyProgram program("zv_edit", dir.path);
  ASSERT_TRUE(program.started());
  STEP(program.WaitFor(8, 26, "JOHN SMITH"));
  STEP(program.WaitFor(9, 26, "MARY JONES"));
  STEP(program.WaitForAttr(8, 26, 0x70));
  program.Type("\x1b[B");
  STEP(program.WaitForAttr(9, 26, 0x70));
  program.Type("\r");
  STEP(program.WaitFor(5, 34, "MARY JONES"));
  STEP(program.WaitFor(6, 34, "3400 "));
  program.Type("\x1b" "c" "anne lee\r");
  STEP(program.WaitFor(19, 12, "This is the total Monthly Score."));
  program.Type("\x1b" "c" "1,500\r");  // refused: it would be stored as 1
  STEP(program.WaitFor(17, 12, "Monthly Score: digits only, 0 to 922,337,203,685,477."));
  program.Type("\x1b" "c" "1500\r");
  STEP(program.WaitFor(19, 12, "This is TRUE or FALSE"));
  program.Esc();  // leave the form
  STEP(program.WaitFor(19, 12, "Leave this record:"));
  program.Esc();  // save
  STEP(program.WaitFor(9, 26, "ANNE LEE  "));
  STEP(program.WaitForAttr(8, 26, 0x70));
  program.Type("\x1b[3~");  // Del, on record 1
  STEP(program.WaitFor(20, 22, "Delete this player for good?"));
  program.Type("y");
  STEP(program.WaitFor(8, 26, "ANNE LEE  "));
  STEP(program.WaitFor(9, 26, std::string(30, ' ')));
  program.Esc();
  EXPECT_EQ(program.ExitStatus(), 0) << program.Dump();

  PlayerRec edited = Player("ANNE LEE", 1500);
  EXPECT_EQ(ReadFile(dir.File("QUINTARA.DAT")), EncodePlayer(edited));
  EXPECT_EQ(ReadFile(dir.File("QUINTARA.OLD")), EncodePlayer(Player("JOHN SMITH", 1200)) + EncodePlayer(edited));
}

TEST(CompanionEndToEnd, EditorWithoutDataFileSaysSoAndEnds) {
  TempDir dir;
  PtyProgram program("zv_edit", dir.path);
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.ExitStatus(), 1);
  EXPECT_TRUE(program.WaitFor(1, 1, "QUINTARA.DAT File Not Found - Program Terminated.")) << program.Dump();
}

}  // namespace
