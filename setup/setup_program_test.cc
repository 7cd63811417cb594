#include "setup/setup_program.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/key_script.h"
#include "console/test_library.h"
#include "formats/text.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"
#include "platform/run_time_error.h"

namespace {

using platform::TextScreen;

constexpr const char* kCfg = "QUINTARA.CFG";

std::string Cfg(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The first of the screens that shows `text` at (row, col), -1 when none.
int FirstShowing(const std::vector<TextScreen>& screens, int row, int col, const std::string& text, int from = 0) {
  for (size_t i = static_cast<size_t>(from); i < screens.size(); ++i) {
    if (At(screens[i], row, col, text) == text) return static_cast<int>(i);
  }
  return -1;
}

const std::vector<std::string> kSite = {
    "The Card Room, Inc.", "Pat O'Brien", "Y", "LOG", "PCBoard", "DOOR.SYS", "C:\\BBS\\QUINT.ASC",
    "C:\\BBS\\QUINT.ANS", "Play a hand, or two", "PCBNODE", "", "3", "2", "25"};

// Where a screen's marker is drawn: in the help area, in a box's rectangle,
// or at the top of a cleared screen.
std::map<int, std::string> MarkerScreens() {
  std::map<int, std::string> screens;
  for (int n : {61, 83}) screens[n] = MarkerScreen(1, 1, Marker(n));
  for (int n = 62; n <= 75; ++n) screens[n] = MarkerScreen(18, 4, Marker(n));
  for (int n : {79, 80, 81, 82, 85, 86}) screens[n] = MarkerScreen(18, 4, Marker(n));
  screens[76] = MarkerScreen(13, 28, Marker(76));
  screens[84] = MarkerScreen(13, 28, Marker(84));
  screens[77] = MarkerScreen(7, 41, Marker(77));
  screens[78] = MarkerScreen(3, 8, Marker(78));
  return screens;
}

class SetupProgramTest : public ::testing::Test {
 protected:
  SetupProgramTest() {
    platform::ResetProgramState();
    fake.files.Put("QUINTARA.SLB", BuildTestLibrary(MarkerScreens()));
  }

  int Run() {
    int status = -1;
    try {
      status = RunSetupProgram();
    } catch (const KeyScript::Ended&) {
      ADD_FAILURE() << "the program was still waiting for a key";
    }
    EXPECT_TRUE(script.Done()) << script.Left() << " keys were not read";
    return status;
  }

  // From field 1 to field n with Down.
  void ToField(int n) { script.Repeat(key::kDown, n - 1); }

  platform::FakeEnv fake;
  KeyScript script{fake};
};

// A new site: the form starts empty, and a save asks for what the door
// cannot start without (the sysop's name for a local game, a drop file for
// a caller's visit), line by line, before it writes the file.
TEST_F(SetupProgramTest, NewSiteWithEveryFieldEmpty) {
  script.Esc().Char('Y');                               // refused: line 2
  script.Text("Sam Sysop").Esc().Char('Y');             // refused: line 6
  script.Char('1').Esc().Char('Y');                     // 1 picks DOOR.SYS
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(script.pauses.size(), 4u);
  const std::string line2 = " Line 2: The Sysop's Name Cannot Be Empty ";
  EXPECT_EQ(At(script.pauses[1], 20, 16, line2), line2);
  EXPECT_EQ(script.screens[2].RowText(18, 4, 5), Marker(63)) << "sent to field 2";
  EXPECT_EQ(script.screens[2].CursorRow(), 3);
  const std::string line6 = " Line 6: No Drop File Named ";
  EXPECT_EQ(At(script.pauses[2], 20, 16, line6), line6);
  EXPECT_EQ(script.screens[14].RowText(18, 4, 5), Marker(67)) << "sent to field 6";
  script.pauses.erase(script.pauses.begin() + 1, script.pauses.begin() + 3);
  script.screens.erase(script.screens.begin() + 1, script.screens.begin() + 16);
  // The notice, shown for 54 ticks, then wiped.
  ASSERT_EQ(script.pauses.size(), 2u);
  const std::string notice = " Configuration File Not Found, Editing New File ";
  EXPECT_EQ(At(script.pauses[0], 20, 16, notice), notice);
  EXPECT_EQ(script.pauses[0].At(20, 16).attr, 0x4F);
  EXPECT_EQ(script.screens[0].RowText(20, 16, 48), std::string(48, ' '));
  EXPECT_EQ(script.screens[0].At(20, 16).attr, 0x0F);
  // The form, field 1 with its help, then the save prompt.
  EXPECT_EQ(script.screens[0].RowText(1, 1, 5), Marker(61));
  EXPECT_EQ(script.screens[0].RowText(18, 4, 5), Marker(62));
  EXPECT_EQ(script.screens[0].CursorRow(), 2);
  EXPECT_EQ(script.screens[0].CursorCol(), 28);
  EXPECT_EQ(script.screens[0].At(12, 28).attr, 0x4F) << "field 11 stands out in red";
  EXPECT_EQ(script.screens[1].RowText(18, 4, 5), Marker(85));
  // Written, announced, then the closing screen.
  EXPECT_EQ(At(script.pauses[1], 21, 27, "Configuration file written."), "Configuration file written.");
  EXPECT_EQ(script.pauses[1].RowText(18, 4, 5), Marker(86));
  EXPECT_EQ(fake.files.Get(kCfg), "\r\nSam Sysop\r\n\r\nNOLOG\r\n\r\nDOOR.SYS\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
  EXPECT_EQ(fake.screen.RowText(1, 1, 5), Marker(83));
  EXPECT_EQ(fake.screen.RowText(2, 1, 80), std::string(80, ' '));
  EXPECT_NEAR(fake.clock.SecondsSinceMidnight(), 12 * 3600.0 + 4 * 54 / 18.2, 1e-6);
}

TEST_F(SetupProgramTest, LoadedValuesStandInTheirFields) {
  fake.files.Put(kCfg, Cfg(kSite));
  script.Esc().Char('n');
  EXPECT_EQ(Run(), 0);
  const TextScreen& form = script.screens[0];
  struct {
    int row, width, attr;
    std::string text;
  } fields[] = {
      {2, 40, 31, "The Card Room, Inc."}, {3, 40, 15, "Pat O'Brien"}, {4, 1, 15, "Y"}, {5, 1, 15, "Y"},
      {6, 20, 15, "PCBoard"}, {7, 12, 15, "DOOR.SYS"}, {8, 40, 15, "C:\\BBS\\QUINT.ASC"},
      {9, 40, 15, "C:\\BBS\\QUINT.ANS"}, {10, 50, 15, "Play a hand, or two"}, {11, 20, 15, "PCBNODE"},
      {12, 40, 0x4F, ""}, {14, 1, 15, "3"}, {15, 2, 15, "2"}, {16, 2, 15, "25"},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.row);
    EXPECT_EQ(form.RowText(f.row, 28, f.width), Padded(f.text, static_cast<size_t>(f.width)));
    EXPECT_EQ(form.At(f.row, 28).attr, f.attr);
    EXPECT_EQ(form.At(f.row, 28 + f.width - 1).attr, f.attr);
  }
  EXPECT_TRUE(script.pauses.empty()) << "no notice for a file that loads whole";
  // N quits: nothing written, the screen cleared.
  EXPECT_EQ(fake.files.Get(kCfg), Cfg(kSite));
  EXPECT_EQ(fake.files.writes(), 0);
  EXPECT_EQ(fake.screen.RowText(2, 1, 80), std::string(80, ' '));
}

TEST_F(SetupProgramTest, SavingWritesEveryValueTrimmed) {
  fake.files.Put(kCfg, Cfg(kSite));
  script.Key(key::kAltC).Text("  My BBS  ").Enter();  // 1, blanks around it
  script.Enter();                                    // 2
  script.Char('n');                                  // 3: fills the field, stays
  script.Enter();
  script.Char('n').Enter();                          // 4: log off
  script.Esc().Char('Y');
  EXPECT_EQ(Run(), 0);
  std::vector<std::string> expected = kSite;
  expected[0] = "My BBS";
  expected[2] = "N";
  expected[3] = "NOLOG";
  EXPECT_EQ(fake.files.Get(kCfg), Cfg(expected));
}

TEST_F(SetupProgramTest, OverlongValuesAreCutAndTheSysopIsTold) {
  std::vector<std::string> lines = kSite;
  lines[0] = std::string(45, 'B');
  lines[8] = std::string(55, 'c');
  fake.files.Put(kCfg, Cfg(lines));
  script.Esc().Char('Y');
  EXPECT_EQ(Run(), 0);
  ASSERT_GE(script.pauses.size(), 1u);
  const std::string notice = " Lines 1, 9 Cut To Field Width ";
  EXPECT_EQ(At(script.pauses[0], 20, 16, notice), notice);
  EXPECT_EQ(script.pauses[0].RowText(2, 28, 41), std::string(40, 'B') + " ");
  EXPECT_EQ(script.screens[0].RowText(20, 16, static_cast<int>(notice.size())), std::string(notice.size(), ' '));
  lines[0] = std::string(40, 'B');
  lines[8] = std::string(50, 'c');
  lines[3] = "LOG";
  EXPECT_EQ(fake.files.Get(kCfg), Cfg(lines));
}

TEST_F(SetupProgramTest, OlderLayoutIsRearranged) {
  fake.files.Put(kCfg, Cfg({"old one", "y", "Old BBS", "Old Sysop", "DOOR.SYS", "old six", "nolog",
                            "C:\\A.ASC", "C:\\A.ANS", "GAP", "A comment", "2", "0", "31"}));
  script.Esc().Char('N');
  EXPECT_EQ(Run(), 0);
  const TextScreen& form = script.screens[0];
  EXPECT_EQ(form.RowText(2, 28, 8), "Old BBS ");
  EXPECT_EQ(form.RowText(3, 28, 10), "Old Sysop ");
  EXPECT_EQ(form.RowText(4, 28, 1), "y");
  EXPECT_EQ(form.RowText(5, 28, 1), "N");
  EXPECT_EQ(form.RowText(6, 28, 4), "GAP ");
  EXPECT_EQ(form.RowText(10, 28, 10), "A comment ");
  EXPECT_EQ(form.RowText(11, 28, 20), std::string(20, ' '));
  EXPECT_EQ(form.RowText(12, 28, 40), std::string(40, ' '));
}

TEST_F(SetupProgramTest, FieldsWrapAround) {
  fake.files.Put(kCfg, Cfg(kSite));
  script.Key(key::kUp).Key(key::kDown).Esc().Char('N');
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(script.screens[1].RowText(18, 4, 5), Marker(75));
  EXPECT_EQ(script.screens[1].CursorRow(), 16);
  EXPECT_EQ(script.screens[2].RowText(18, 4, 5), Marker(62));
  EXPECT_EQ(script.screens[2].CursorRow(), 2);
}

TEST_F(SetupProgramTest, OtherExitKeysKeepTheField) {
  fake.files.Put(kCfg, Cfg(kSite));
  script.Key(key::kTab).Key(key::kLeft).Key(key::kPgDn).Esc().Char('N');
  EXPECT_EQ(Run(), 0);
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(script.screens[static_cast<size_t>(i)].CursorRow(), 2) << i;
}

TEST_F(SetupProgramTest, SavePromptEscGoesBackAndOtherKeysWait) {
  fake.files.Put(kCfg, Cfg(kSite));
  ToField(3);
  script.Esc().Char('q').Esc();  // back on field 3
  script.Esc().Char('N');
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(script.screens[3].RowText(18, 4, 5), Marker(85));
  EXPECT_EQ(script.screens[4].RowText(18, 4, 5), Marker(85));
  EXPECT_EQ(script.screens[5].RowText(18, 4, 5), Marker(64));
  EXPECT_EQ(script.screens[5].CursorRow(), 4);
  EXPECT_EQ(fake.files.Get(kCfg), Cfg(kSite));
}

// Every field of the form, typed into past its end: the field shows what
// fits, in order, and nothing around it changes. (Alt-R then brings back
// the loaded value, so no rule of the form reacts to what was typed.)
TEST(SetupFieldEnds, KeysPastEveryFieldsEndChangeNothing) {
  const int widths[14] = {40, 40, 1, 1, 20, 12, 40, 40, 50, 20, 40, 1, 2, 2};
  const int rows[14] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16};
  const bool capitals[14] = {false, false, true, true, false, true, false, false, false, true, false};
  for (int field = 1; field <= 14; ++field) {
    SCOPED_TRACE(field);
    platform::ResetProgramState();
    platform::FakeEnv env;
    env.files.Put("QUINTARA.SLB", BuildTestLibrary(MarkerScreens()));
    env.files.Put(kCfg, Cfg(kSite));
    env.files.Put("DOORINFO.DAT", NewNodeTableBytes());
    KeyScript keys(env);
    const int width = widths[field - 1], row = rows[field - 1];
    keys.Repeat(key::kDown, field - 1);
    keys.Key(key::kAltC);
    const size_t before = keys.Left();
    std::string typed;
    for (int i = 0; i < width + 3; ++i) typed += field >= 12 ? static_cast<char>('1' + i % 9) : static_cast<char>('a' + i % 26);
    keys.Text(typed);
    const size_t after = keys.Left();
    keys.Key(key::kAltR).Esc().Char('N');
    EXPECT_EQ(RunSetupProgram(), 0);
    EXPECT_TRUE(keys.Done());
    std::string expect = typed.substr(0, static_cast<size_t>(width));
    if (capitals[field - 1]) expect = Upper(expect);
    const TextScreen& blanked = keys.screens.at(before);
    const TextScreen& shown = keys.screens.at(after);
    EXPECT_EQ(shown.RowText(row, 28, width), expect);
    EXPECT_EQ(shown.CursorRow(), row);
    EXPECT_EQ(shown.CursorCol(), 28 + width) << "just past the field";
    for (int col = 1; col <= 80; ++col) {
      if (col >= 28 && col < 28 + width) continue;
      EXPECT_EQ(shown.At(row, col), blanked.At(row, col)) << "column " << col;
    }
    EXPECT_EQ(env.files.Get(kCfg), Cfg(kSite));
  }
}

// Every rule of the lines, through the form: a save of a value the door
// would refuse, or take otherwise than the form shows it, writes nothing,
// names the line and why, and sends the sysop to it; corrected, it saves.
TEST(SetupSaveRules, ASaveNeverWritesWhatTheDoorWouldRefuse) {
  struct Case {
    int line;
    std::string bad, good, reason;
  } cases[] = {
      {2, "", "Pat O'Brien", "The Sysop's Name Cannot Be Empty"},
      {3, "X", "N", "Multi-Node Takes Y Or N"},
      {4, "Q", "Y", "The Log Takes Y Or N"},
      {6, "", "DOOR.SYS", "No Drop File Named"},
      {6, "EXITINFO.BBS", "CHAIN.TXT", "Not A Drop File The Door Reads"},
      {12, "9", "5", "Hands Per Day Takes 1 To 5"},
      {12, "0", "1", "Hands Per Day Takes 1 To 5"},
      {13, "-1", "0", "Extra Days Take 0 To 99"},
      {13, "1.", "10", "Extra Days Take 0 To 99"},
      {14, "32", "31", "The Play-Ahead Day Takes 1 To 31"},
      {14, "0", "1", "The Play-Ahead Day Takes 1 To 31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + " \"" + c.bad + "\"");
    platform::ResetProgramState();
    platform::FakeEnv env;
    env.files.Put("QUINTARA.SLB", BuildTestLibrary(MarkerScreens()));
    env.files.Put(kCfg, Cfg(kSite));
    env.files.Put("DOORINFO.DAT", NewNodeTableBytes());  // field 11 lets the sysop by
    KeyScript keys(env);
    // The file as it stands at each pause: the refusal's notice, then the
    // notice that it was written.
    std::vector<std::string> stored;
    std::function<void(double)> typing = env.waiter.on_wait;
    env.waiter.on_wait = [&](double seconds) {
      if (seconds < kKeyWaitSeconds) stored.push_back(env.files.Get(kCfg));
      typing(seconds);
    };
    keys.Repeat(key::kDown, c.line - 1).Key(key::kAltC).Text(c.bad).Esc().Char('Y');
    const size_t sent = keys.Left();
    keys.Key(key::kAltC).Text(c.good).Esc().Char('Y');
    EXPECT_EQ(RunSetupProgram(), 0);
    EXPECT_TRUE(keys.Done()) << keys.Left();
    const std::string notice = " Line " + std::to_string(c.line) + ": " + c.reason + " ";
    EXPECT_EQ(FirstShowing(keys.pauses, 20, 16, notice), 0);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], Cfg(kSite)) << "nothing written at the refusal";
    EXPECT_EQ(keys.screens.at(sent).RowText(18, 4, 5), Marker(61 + c.line)) << "sent to the line";
    std::vector<std::string> lines = kSite;
    lines[static_cast<size_t>(c.line - 1)] = c.line == 4 ? "LOG" : c.good;
    EXPECT_EQ(env.files.Get(kCfg), Cfg(lines));
  }
}

TEST_F(SetupProgramTest, BbsTypeNumberFillsTheLinesOnScreen) {
  std::vector<std::string> lines = kSite;
  lines[9] = "KEEPME";
  fake.files.Put(kCfg, Cfg(lines));
  ToField(5);
  script.Key(key::kAltC).Char('3').Enter();
  script.Esc().Char('Y');
  EXPECT_EQ(Run(), 0);
  const TextScreen& after = script.screens[7];  // field 6
  EXPECT_EQ(after.RowText(18, 4, 5), Marker(67));
  EXPECT_EQ(after.RowText(6, 28, 20), Padded("PCBoard", 20));
  EXPECT_EQ(after.At(6, 28).attr, 15);
  EXPECT_EQ(after.RowText(7, 28, 12), Padded("DOOR.SYS", 12));
  EXPECT_EQ(after.RowText(11, 28, 20), Padded("PCBNODE", 20));
  lines[4] = "PCBoard";
  lines[9] = "PCBNODE";
  EXPECT_EQ(fake.files.Get(kCfg), Cfg(lines));
}

TEST(SetupRules, BbsTypeTable) {
  struct {
    std::string typed;
    std::string bbs, dropFile, nodeVar;
  } cases[] = {
      {"3", "PCBoard", "DOOR.SYS", "PCBNODE"},
      {"1", "Wildcat", "DOOR.SYS", "WCNODEID"},
      {"2", "Wildcat", "CALLINFO.BBS", "OLDVAR"},
      {"5", "Spitfire", "SFDOORS.DAT", "OLDVAR"},
      {" 7   ", "Remote Access", "DORINFO1.DEF", "OLDVAR"},
      {"9", "T.A.G.", "DORINFO1.DEF", "OLDVAR"},
      {"10", "WWIV", "CHAIN.TXT", "OLDVAR"},
      {"12abc", "Synchronet", "DOOR.SYS", "OLDVAR"},
      {"18", "Renegade", "DOOR.SYS", "OLDVAR"},
      {"19", "19", "OLD.DEF", "OLDVAR"},
      {"0", "0", "OLD.DEF", "OLDVAR"},
      {"-3", "-3", "OLD.DEF", "OLDVAR"},
      {"Maximus", "Maximus", "OLD.DEF", "OLDVAR"},
      {"", "", "OLD.DEF", "OLDVAR"},
  };
  for (const auto& c : cases) {
    DoorConfig config;
    config.BbsType = c.typed;
    config.DropFileName = "OLD.DEF";
    config.NodeEnvVar = "OLDVAR";
    bool applied = ApplyBbsType(config);
    EXPECT_EQ(applied, c.bbs != c.typed) << c.typed;
    EXPECT_EQ(config.BbsType, c.bbs) << c.typed;
    EXPECT_EQ(config.DropFileName, c.dropFile) << c.typed;
    EXPECT_EQ(config.NodeEnvVar, c.nodeVar) << c.typed;
  }
}

TEST(SetupRules, DropFileTable) {
  struct {
    std::string typed, result;
  } cases[] = {
      {"1", "DOOR.SYS"},      {"2", "CALLINFO.BBS"}, {"3X", "SFDOORS.DAT"}, {"4", "DORINFO1.DEF"},
      {"5", "CHAIN.TXT"},     {"6", "6"},            {"0", "0"},            {"X1", "X1"},
      {" 1", " 1"},           {"", ""},              {"DOOR.SYS", "DOOR.SYS"},
  };
  for (const auto& c : cases) {
    DoorConfig config;
    config.DropFileName = c.typed;
    ApplyDropFileNumber(config);
    EXPECT_EQ(config.DropFileName, c.result) << c.typed;
  }
}

TEST(SetupRules, AnsiBulletinFromAscii) {
  struct {
    std::string ascii, ansi, result;
  } cases[] = {
      {"C:\\BBS\\QUINT.ASC", "", "C:\\BBS\\QUINT."},
      {"C:\\BBS\\QUINT.ASC", "   ", "C:\\BBS\\QUINT."},
      {"  BULL.TXT  ", "", "BULL."},
      {"C:\\A.B\\C.ASC", "", "C:\\A."},
      {"C:\\BBS\\QUINT.ASC", "X.ANS", "X.ANS"},
      {"A.B", "", ""},
      {"AB.C", "", "AB."},
      {"NODOT", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    DoorConfig config;
    config.AsciiBulletinPath = c.ascii;
    config.AnsiBulletinPath = c.ansi;
    ApplyAnsiBulletinFromAscii(config);
    EXPECT_EQ(Trim(config.AnsiBulletinPath), Trim(c.result)) << c.ascii;
  }
}

TEST_F(SetupProgramTest, LeavingField7FillsAnEmptyField8) {
  std::vector<std::string> lines = kSite;
  lines[7] = "";
  fake.files.Put(kCfg, Cfg(lines));
  ToField(7);
  script.Key(key::kDown).Esc().Char('Y');
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(script.screens[7].RowText(9, 28, 40), Padded("C:\\BBS\\QUINT.", 40));
  lines[7] = "C:\\BBS\\QUINT.";
  EXPECT_EQ(fake.files.Get(kCfg), Cfg(lines));
}

// LOG or NOLOG as the plain-text bulletin path would make the saved file
// read back as the older layout: the form refuses it with a notice and
// keeps the sysop on field 7, whichever key leaves it.
TEST_F(SetupProgramTest, LogOrNologIsRefusedAsTheBulletinPath) {
  struct Case {
    const char* typed;
    int leave;
    bool refused;
  } cases[] = {
      {"LOG", key::kEnter, true}, {"NOLOG", key::kDown, true}, {"nolog", key::kEsc, true},
      {"LOG", key::kUp, true},    {"LOGS", key::kEnter, false},
  };
  const std::string notice = " LOG Or NOLOG Cannot Be The Bulletin Path ";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(c.leave));
    platform::FakeEnv env;
    env.files.Put("QUINTARA.SLB", BuildTestLibrary(MarkerScreens()));
    env.files.Put(kCfg, Cfg(kSite));
    KeyScript keys(env);
    keys.Repeat(key::kDown, 6);
    keys.Key(key::kAltC).Text(c.typed).Key(c.leave);
    if (c.refused) keys.Key(key::kAltC).Text("C:\\BBS\\Q.ASC").Key(c.leave);
    // Back to field 7 from wherever the key led, then save.
    if (c.leave == key::kUp) keys.Key(key::kDown);
    if (c.leave == key::kEnter || c.leave == key::kDown) keys.Key(key::kUp);
    if (c.leave != key::kEsc) keys.Esc();
    keys.Char('Y');
    EXPECT_EQ(RunSetupProgram(), 0);
    EXPECT_TRUE(keys.Done()) << keys.Left();
    EXPECT_EQ(FirstShowing(keys.pauses, 20, 16, notice) >= 0, c.refused);
    std::vector<std::string> lines = kSite;
    lines[6] = c.refused ? "C:\\BBS\\Q.ASC" : c.typed;
    EXPECT_EQ(env.files.Get(kCfg), Cfg(lines));
    EXPECT_EQ(LineReadBackOtherwise(SetupConfigFromText(env.files.Get(kCfg))), 0);
  }
}

// Linux paths keep their letters: the bulletins a door creates are named as
// written, and a sysop reading the file sees the directories as they are.
TEST_F(SetupProgramTest, PathsKeepTheLettersTyped) {
  fake.files.Put(kCfg, Cfg(kSite));
  fake.files.Put("sbbs/Node1/DOORINFO.DAT", NewNodeTableBytes());
  ToField(7);
  script.Key(key::kAltC).Text("/srv/bbs/Text/quint.asc").Enter();
  script.Key(key::kAltC).Text("/srv/bbs/Text/quint.ans").Enter();
  script.Enter().Enter();                                   // 9, 10
  script.Key(key::kAltC).Text("sbbs/Node1/doorinfo.dat").Key(key::kDown);
  script.Esc().Char('Y');
  EXPECT_EQ(Run(), 0);
  std::vector<std::string> lines = kSite;
  lines[6] = "/srv/bbs/Text/quint.asc";
  lines[7] = "/srv/bbs/Text/quint.ans";
  lines[10] = "sbbs/Node1/";
  EXPECT_EQ(fake.files.Get(kCfg), Cfg(lines));
  // What the door makes of them: line 11 in capitals, found whatever its
  // case; the bulletin paths as written.
  DoorConfig door = DoorConfigFromText(fake.files.Get(kCfg));
  EXPECT_EQ(door.NodeTableDir, "SBBS/NODE1/");
  EXPECT_EQ(fake.files.ResolveDosName(door.NodeTableDir + "DOORINFO.DAT"), "sbbs/Node1/DOORINFO.DAT");
  EXPECT_EQ(door.AsciiBulletinPath, "/srv/bbs/Text/quint.asc");
  EXPECT_EQ(door.NodeEnvVar, "PCBNODE");
}

TEST_F(SetupProgramTest, DorinfoDropFileShowsTheBoxAndRestoresTheForm) {
  fake.files.Put(kCfg, Cfg(kSite));
  ToField(6);
  script.Key(key::kAltC).Char('4').Enter();
  script.Char(' ');  // any key closes the box
  script.Esc().Char('N');
  EXPECT_EQ(Run(), 0);
  const TextScreen& box = script.screens[8];
  EXPECT_EQ(box.RowText(7, 41, 5), Marker(77));
  EXPECT_EQ(box.RowText(7, 28, 12), Padded("DORINFO1.DEF", 12));
  const TextScreen& after = script.screens[9];
  EXPECT_EQ(after.RowText(7, 41, 37), std::string(37, ' '));
  EXPECT_EQ(after.RowText(8, 28, 40), Padded("C:\\BBS\\QUINT.ASC", 40));
  EXPECT_EQ(after.RowText(18, 4, 5), Marker(68)) << "on to field 7";
}

TEST_F(SetupProgramTest, UnusableNodeTableDirectoryIsEmptied) {
  std::vector<std::string> lines = kSite;
  lines[10] = "NOWHERE\\";
  fake.files.Put(kCfg, Cfg(lines));
  fake.files.Put("DOORINFO.DAT", NewNodeTableBytes());
  ToField(11);
  script.Enter();
  script.Char('x');           // closes the box
  script.Key(key::kDown);     // an empty line 11 is the current directory
  script.Esc().Char('Y');
  EXPECT_EQ(Run(), 0);
  const TextScreen& box = script.screens[11];
  EXPECT_EQ(box.RowText(13, 28, 5), Marker(84));
  const TextScreen& again = script.screens[12];
  EXPECT_EQ(again.RowText(18, 4, 5), Marker(72)) << "still on field 11";
  EXPECT_EQ(again.RowText(12, 28, 40), std::string(40, ' '));
  EXPECT_EQ(again.RowText(13, 28, 38), std::string(38, ' ')) << "the box is gone";
  EXPECT_EQ(script.screens[13].RowText(18, 4, 5), Marker(73));
  lines[10] = "";
  EXPECT_EQ(fake.files.Get(kCfg), Cfg(lines));
}

TEST_F(SetupProgramTest, MissingNodeTableAnswerNEmptiesLine11) {
  std::vector<std::string> lines = kSite;
  lines[10] = "nodes";
  fake.files.Put(kCfg, Cfg(lines));
  fake.files.AddDirectory("nodes");
  ToField(11);
  script.Key(key::kUp);              // the rule runs on Up too
  script.Char('x').Char('n');        // x is ignored
  script.Key(key::kTab);             // stays on field 11
  script.Esc();                      // line 11 is empty now: current directory, no table
  script.Char('n');
  script.Key(key::kAltC).Text("NODES").Enter().Char('Y');  // create it
  script.Esc();                      // leave the node table editor
  script.Key(key::kUp).Esc().Char('Y');
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(script.screens[11].RowText(13, 28, 5), Marker(76));
  EXPECT_EQ(script.screens[13].RowText(18, 4, 5), Marker(72));
  EXPECT_EQ(script.screens[13].RowText(12, 28, 40), std::string(40, ' '));
  EXPECT_FALSE(fake.files.Has("DOORINFO.DAT"));
  ASSERT_TRUE(fake.files.Has("nodes/DOORINFO.DAT"));
  std::string table = fake.files.Get("nodes/DOORINFO.DAT");
  EXPECT_EQ(table.size(), 250u * 46u);
  EXPECT_EQ(table.substr(3 * 46, 46), "02E83 " + std::string(40, ' '));
  EXPECT_EQ(table, NewNodeTableBytes());
  lines[10] = "NODES/";
  EXPECT_EQ(fake.files.Get(kCfg), Cfg(lines));
}

TEST_F(SetupProgramTest, NodeTableDirectoryWithFileNameIsNormalised) {
  fake.files.Put(kCfg, Cfg(kSite));
  fake.files.Put("c:/bbs/doorinfo.dat", NewNodeTableBytes());
  ToField(11);
  script.Key(key::kAltC).Text("c:\\bbs\\doorinfo.dat").Enter();  // opens the editor
  script.Esc();
  script.Key(key::kDown);  // the table exists: Down moves on
  script.Esc().Char('Y');
  EXPECT_EQ(Run(), 0);
  int editor = FirstShowing(script.screens, 3, 8, Marker(78));
  ASSERT_GT(editor, 0);
  EXPECT_FALSE(script.screens[static_cast<size_t>(editor)].CursorVisible());
  EXPECT_TRUE(script.screens.back().CursorVisible());
  EXPECT_EQ(script.screens[static_cast<size_t>(editor) + 1].RowText(12, 28, 40), Padded("c:\\bbs\\", 40));
  EXPECT_EQ(script.screens[static_cast<size_t>(editor) + 2].RowText(18, 4, 5), Marker(73));
  std::vector<std::string> lines = kSite;
  lines[10] = "c:\\bbs\\";
  EXPECT_EQ(fake.files.Get(kCfg), Cfg(lines));
}

// The node table editor, opened from field 11 on a table in the current
// directory.
class NodeTableEditorTest : public SetupProgramTest {
 protected:
  NodeTableEditorTest() {
    fake.files.Put(kCfg, Cfg(kSite));  // line 5 is PCBoard
    fake.files.Put("DOORINFO.DAT", NewNodeTableBytes());
    ToField(11);
    script.Enter();  // screens[11] shows the list
  }
  void Leave() { script.Esc().Esc().Char('N'); }
  std::string Record(int node) { return fake.files.Get("DOORINFO.DAT").substr(static_cast<size_t>(node - 1) * 46, 46); }
  const TextScreen& Shown(size_t i) { return script.screens.at(i); }
};

TEST_F(NodeTableEditorTest, ListShowsTenNodesAndTheFrame) {
  Leave();
  EXPECT_EQ(Run(), 0);
  const TextScreen& list = Shown(11);
  EXPECT_EQ(list.RowText(3, 8, 5), Marker(78));
  EXPECT_EQ(list.RowText(18, 4, 5), Marker(79));
  EXPECT_EQ(list.RowText(6, 10, 62), NodeLine(1, DefaultNodeEntry(1)));
  const std::string start = "  001 \xB3 03F8 \xB3  4  \xB3 ";
  EXPECT_EQ(At(list, 6, 10, start), start);
  EXPECT_EQ(list.At(6, 10).attr, 0x4F);
  EXPECT_EQ(list.At(6, 71).attr, 0x4F);
  EXPECT_EQ(list.RowText(15, 10, 62), NodeLine(10, DefaultNodeEntry(10)));
  EXPECT_EQ(list.At(15, 10).attr, 0x07);
  // Esc restores the form under the editor.
  const TextScreen& back = Shown(12);
  EXPECT_EQ(back.RowText(6, 28, 20), Padded("PCBoard", 20));
  EXPECT_EQ(back.RowText(3, 8, 5), std::string(5, ' '));
  EXPECT_EQ(back.RowText(18, 4, 5), Marker(72));
  EXPECT_EQ(fake.files.Get("DOORINFO.DAT"), NewNodeTableBytes());
}

TEST_F(NodeTableEditorTest, ScrollingHomeAndEnd) {
  script.Key(key::kUp);               // on node 1: nothing
  script.Repeat(key::kDown, 14);      // node 15 on row 15
  script.Key(key::kDown);             // node 16: the list scrolls
  script.Key(key::kEnd).Key(key::kUp);
  script.Key(key::kDown).Key(key::kDown);  // node 250, then nothing
  script.Key(key::kHome);
  Leave();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Shown(12).At(6, 10).attr, 0x4F);
  const TextScreen& at15 = Shown(26);
  EXPECT_EQ(at15.RowText(15, 10, 6), "  015 ");
  EXPECT_EQ(at15.At(15, 10).attr, 0x4F);
  const TextScreen& at16 = Shown(27);
  EXPECT_EQ(at16.RowText(15, 10, 62), NodeLine(16, DefaultNodeEntry(16)));
  EXPECT_EQ(at16.At(15, 10).attr, 0x4F);
  EXPECT_EQ(at16.RowText(14, 10, 6), "  015 ");
  EXPECT_EQ(at16.At(14, 10).attr, 0x07);
  EXPECT_EQ(at16.RowText(6, 10, 6), "  007 ");
  EXPECT_EQ(Shown(28).RowText(6, 10, 6), "  241 ");
  EXPECT_EQ(Shown(28).At(15, 10).attr, 0x4F);
  const TextScreen& at249 = Shown(29);
  EXPECT_EQ(at249.RowText(14, 10, 6), "  249 ");
  EXPECT_EQ(at249.At(14, 10).attr, 0x4F);
  EXPECT_EQ(at249.RowText(15, 10, 6), "  250 ");
  EXPECT_EQ(at249.At(15, 10).attr, 0x07);
  EXPECT_EQ(Shown(31).RowText(15, 10, 6), "  250 ");
  EXPECT_EQ(Shown(31).At(15, 10).attr, 0x4F);
  const TextScreen& home = Shown(32);
  EXPECT_EQ(home.RowText(6, 10, 6), "  001 ");
  EXPECT_EQ(home.At(6, 10).attr, 0x4F);
  EXPECT_EQ(home.RowText(15, 10, 6), "  010 ");
  EXPECT_EQ(home.At(15, 10).attr, 0x07);
}

TEST_F(NodeTableEditorTest, NewNodeOffersThePcboardDirectory) {
  script.Repeat(key::kDown, 4);        // node 5
  script.Enter();                      // edit it
  script.Enter().Enter();              // port, IRQ
  script.Esc();                        // directory: keep the offer
  Leave();
  EXPECT_EQ(Run(), 0);
  const TextScreen& node5 = Shown(15);
  EXPECT_EQ(node5.RowText(10, 10, 62), NodeLine(5, DefaultNodeEntry(5)));
  EXPECT_EQ(node5.RowText(10, 18, 4), "0000");
  EXPECT_EQ(node5.RowText(10, 26, 2), "0 ");
  EXPECT_EQ(node5.RowText(10, 31, 40), std::string(40, ' '));
  const TextScreen& port = Shown(16);
  EXPECT_EQ(port.RowText(18, 4, 5), Marker(80));
  EXPECT_EQ(port.At(10, 18).attr, 31);
  EXPECT_EQ(port.At(10, 10).attr, 0x07) << "the line is not drawn as selected while edited";
  EXPECT_EQ(Shown(17).RowText(18, 4, 5), Marker(81));
  const TextScreen& dir = Shown(18);
  EXPECT_EQ(dir.RowText(18, 4, 5), Marker(82));
  EXPECT_EQ(dir.RowText(10, 31, 40), Padded("C:\\PCB\\NODE5\\", 40));
  EXPECT_EQ(dir.At(10, 31).attr, 31);
  EXPECT_EQ(Record(5), "00000 " + Padded("C:\\PCB\\NODE5\\", 40));
  const TextScreen& after = Shown(19);
  EXPECT_EQ(after.At(10, 10).attr, 0x4F);
  EXPECT_EQ(after.RowText(18, 4, 5), Marker(79));
}

TEST_F(NodeTableEditorTest, IrqEditedThenEscIsWritten) {
  script.Enter();                           // edit node 1
  script.Key(key::kRight).Key(key::kRight).Key(key::kRight).Key(key::kRight);  // Right off the port
  script.Key(key::kAltC).Char('7').Esc();  // IRQ 7, Esc keeps it
  Leave();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Record(1), "03F87 " + std::string(40, ' '));
  EXPECT_EQ(Record(2), "02F83 " + std::string(40, ' '));
  const TextScreen& after = Shown(19);
  const std::string start = "  001 \xB3 03F8 \xB3  7  \xB3 ";
  EXPECT_EQ(At(after, 6, 10, start), start);
  EXPECT_EQ(after.At(6, 26).attr, 0x4F);
}

TEST_F(NodeTableEditorTest, DirectoryIsStoredAsTypedWithItsSeparator) {
  script.Key(key::kIns);                    // Ins edits too
  script.Key(key::kUp);                     // leave at once from the port
  script.Enter();
  script.Enter().Enter();
  script.Key(key::kAltC).Text("  c:\\door\\n1").Key(key::kDown);
  Leave();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Record(1), "03F84 " + Padded("c:\\door\\n1/", 40));
}

// The node table editor's entry fields alike.
TEST_F(NodeTableEditorTest, KeysPastAnEntryFieldsEndChangeNothing) {
  script.Enter();                                      // edit node 1
  script.Key(key::kAltC).Text("12345678");             // the port: 4
  const size_t port = script.Left();
  script.Enter();
  script.Key(key::kAltC).Text("9876");                 // the IRQ: 2, digits
  const size_t irq = script.Left();
  script.Enter();
  script.Key(key::kAltC).Text(std::string(40, 'd') + "EFG");  // the directory: 40
  const size_t dir = script.Left();
  script.Esc();
  Leave();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Shown(port).RowText(6, 18, 5), "1234 ");
  EXPECT_EQ(Shown(port).CursorCol(), 22);
  EXPECT_EQ(Shown(irq).RowText(6, 26, 3), "98 ");
  EXPECT_EQ(Shown(irq).CursorCol(), 28);
  EXPECT_EQ(Shown(dir).RowText(6, 31, 41), std::string(40, 'd') + " ");
  EXPECT_EQ(Record(1), "123498" + std::string(40, 'd'));
}

TEST_F(SetupProgramTest, WildcatDefaultDirectory) {
  EXPECT_EQ(DefaultNodeDir("Wildcat", 12), "C:\\WC30\\WCWORK\\NODE12\\");
  EXPECT_EQ(DefaultNodeDir("PCBoard", 250), "C:\\PCB\\NODE250\\");
  EXPECT_EQ(DefaultNodeDir("WILDCAT", 1), "");
  EXPECT_EQ(DefaultNodeDir("GAP", 1), "");
}

TEST_F(SetupProgramTest, NodeLineColumns) {
  NodeEntry e{"03E8", "12", Padded("C:\\X\\", 40)};
  std::string line = NodeLine(250, e);
  ASSERT_EQ(line.size(), 62u);
  EXPECT_EQ(line.substr(0, 5), "  250");
  EXPECT_EQ(line.substr(8, 4), "03E8");   // column 18
  EXPECT_EQ(line.substr(16, 2), "12");    // column 26
  EXPECT_EQ(line.substr(21, 40), e.DropFileDir);  // column 31
  EXPECT_EQ(line.back(), ' ');
}

TEST_F(SetupProgramTest, FailedSaveLeavesTheOldFile) {
  fake.files.Put(kCfg, Cfg(kSite));
  script.Esc().Char('Y');
  fake.files.FailWriteAfter(1);
  EXPECT_THROW(RunSetupProgram(), platform::RunTimeError);
  EXPECT_EQ(fake.files.Get(kCfg), Cfg(kSite));
}

TEST_F(SetupProgramTest, MissingScreenLibraryEndsWithItsMessage) {
  fake.files.Remove("QUINTARA.SLB");
  try {
    RunSetupProgram();
    ADD_FAILURE() << "no end";
  } catch (const platform::ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
  const std::string message = "QUINTARA.SLB file does not exist and is needed to run.";
  EXPECT_EQ(At(fake.screen, 1, 1, message), message);
  EXPECT_FALSE(fake.files.Has(kCfg));
}

}  // namespace
