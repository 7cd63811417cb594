#include "setup/setup_program.h"

#include <memory>
#include <optional>
#include <vector>

#include "console/console.h"
#include "console/screen_drawing.h"
#include "formats/file_names.h"
#include "formats/text.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/run_time_error.h"
#include "platform/text_screen.h"
#include "screens/screen_names.h"
#include "setup/net_form.h"

namespace {

using platform::Access;
using platform::FileSystem;
using platform::RunTimeError;
using platform::Share;

// Screens of the library.
constexpr int kFormScreen = screens::kSetupForm;  // + field: the field's help
constexpr int kCreateTableBox = screens::kCreateNodeTable;
constexpr int kDorinfoBox = screens::kDORINFONote;
constexpr int kNodeFrame = screens::kNodeTableFrame;
constexpr int kNodeListHelp = screens::kHelpNodeList;  // + entry field: its help
constexpr int kClosingScreen = screens::kSetupDone;
constexpr int kBadDirectoryBox = screens::kBadNodeDirectory;
constexpr int kSavePromptScreen = screens::kSavePrompt;
constexpr int kWritingScreen = screens::kWriting;

// F3: the network settings' form.
constexpr int kNetworkFormKey = -61;

constexpr int kFieldCol = 28;
constexpr int kEditAttr = 31;
constexpr int kFieldCount = kConfigLineCount;
constexpr int kBbsTypeField = 5, kDropFileField = 6, kAsciiBulletinField = 7, kNodeTableField = 11;

enum class Letters { kAsTyped, kCapitals, kDigits };

struct FormField {
  int row;
  int fg, bg;  // normal colours
  Letters letters;
};

// Index 0 unused: fields count from 1, like the lines they edit. The paths
// (the bulletins of lines 7 and 8, the node table's directory of line 11)
// keep the letters the sysop typed: on Linux a name's case is part of it,
// and a bulletin the door creates is named as written.
constexpr FormField kForm[kFieldCount + 1] = {
    {0, 0, 0, Letters::kAsTyped},
    {2, 15, 0, Letters::kAsTyped},   {3, 15, 0, Letters::kAsTyped},   {4, 15, 0, Letters::kCapitals},
    {5, 15, 0, Letters::kCapitals},  {6, 15, 0, Letters::kAsTyped},   {7, 15, 0, Letters::kCapitals},
    {8, 15, 0, Letters::kAsTyped},   {9, 15, 0, Letters::kAsTyped},   {10, 15, 0, Letters::kAsTyped},
    {11, 15, 0, Letters::kCapitals}, {12, 15, 4, Letters::kAsTyped},  {14, 15, 0, Letters::kDigits},
    {15, 15, 0, Letters::kDigits},   {16, 15, 0, Letters::kDigits},
};

int Width(int field) { return kConfigFieldWidths[field - 1]; }
int NormalAttr(int field) { return MakeAttr(kForm[field].fg, kForm[field].bg); }

struct BbsType {
  const char* name;
  const char* dropFile;
  const char* nodeVar;  // nullptr: line 10 keeps what it had
};

// The sysop types a number from 1 to 18, and the entry at that number less one is used: 3 gives
// PCBoard, DOOR.SYS and PCBNODE. The order is therefore part of the form's behaviour.
constexpr BbsType kBbsTypes[18] = {
    {"Wildcat", "DOOR.SYS", "WCNODEID"}, {"Wildcat", "CALLINFO.BBS", nullptr}, {"PCBoard", "DOOR.SYS", "PCBNODE"},
    {"GAP", "DOOR.SYS", nullptr},         {"Spitfire", "SFDOORS.DAT", nullptr}, {"QuickBBS", "DORINFO1.DEF", nullptr},
    {"Remote Access", "DORINFO1.DEF", nullptr}, {"RBBS", "DORINFO1.DEF", nullptr},
    {"T.A.G.", "DORINFO1.DEF", nullptr},  {"WWIV", "CHAIN.TXT", nullptr},     {"Telegard", "DOOR.SYS", nullptr},
    {"Synchronet", "DOOR.SYS", nullptr},  {"TriBBS", "DOOR.SYS", nullptr},    {"VBBS", "DOOR.SYS", nullptr},
    {"Ultra", "DOOR.SYS", nullptr},       {"PowerBBS", "DOOR.SYS", nullptr},  {"Powerboard", "DOOR.SYS", nullptr},
    {"Renegade", "DOOR.SYS", nullptr},
};

constexpr const char* kDropFiles[5] = {"DOOR.SYS", "CALLINFO.BBS", "SFDOORS.DAT", "DORINFO1.DEF", "CHAIN.TXT"};

// The node table editor.
constexpr int kListTop = 6, kListBottom = 15, kListRows = 10;
constexpr int kListLeft = 10, kListRight = 71;
// These follow from NodeLine's layout starting at column 10: the port address comes after 8
// characters, the IRQ after 16 and the directory after 21. EditNode edits on top of the drawn
// line, so a change to NodeLine must be made here too.
constexpr int kPortCol = 18, kIrqCol = 26, kDirCol = 31;
constexpr int kDirWidth = 40;

// The whole number at the start of a text: an optional minus sign, then
// digits up to the first other character; none gives 0.
long LeadingWholeNumber(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Further digits are skipped once the value reaches a million, so a long row of digits cannot
    // overflow; the largest result is 9999999.
    if (value < 1000000) value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

FileSystem& Files() { return *platform::env().files; }

class SetupProgram {
 public:
  int Run();

 private:
  void Load();
  // Tells the sysop about lines of the file that were cut to their field.
  void ShowNotice();
  void DrawValue(int field);
  void ClearHelp() { ScrollRectDown(18, 4, 22, 77, 5); }
  // Applies the field's after-edit rule; true keeps the sysop on the field.
  bool AfterEdit(int field, int code);
  bool NodeTableRule(int code);
  void Box(int top, int left, int bottom, int right, int screen);
  // The save prompt: the exit status when the program ends, nothing to go
  // back to the form (on `field`, which a refused save sets to the line it
  // refuses).
  std::optional<int> SavePrompt(int& field);
  // A notice in the help area's middle row, shown for 54 ticks.
  void Notice(const std::string& text);
  int Save();

  void NodeTableEditor(const std::string& path);
  void DrawNode(int node, int row, bool selected);
  void EditNode(int node, int row);

  DoorConfig config_;
  std::vector<int> cut_;  // lines cut to their field on load
  // Set before the node table is opened; DrawNode and EditNode reach the records through it.
  std::string table_path_;
};

int SetupProgram::Run() {
  ShowScreen(kFormScreen, true);
  Load();
  for (int field = 1; field <= kFieldCount; ++field) DrawValue(field);
  ShowNotice();
  int field = 1;
  for (;;) {
    ClearHelp();
    ShowScreen(kFormScreen + field, false);
    const FormField& f = kForm[field];
    std::string value = Pad(ConfigLine(config_, field), Width(field));
    int code = EditField(value, f.row, kFieldCol, NormalAttr(field), kEditAttr, f.letters == Letters::kCapitals,
                         f.letters == Letters::kDigits);
    ConfigLine(config_, field) = value;
    // Checked before the after-edit rule, which therefore does not run here. The sysop comes back
    // to the same field, and the rule applies when that field is left.
    if (code == kNetworkFormKey) {
      // The network settings have a form of their own; this one is drawn
      // again as it was when the sysop comes back.
      RunNetworkForm();
      ShowScreen(kFormScreen, true);
      for (int other = 1; other <= kFieldCount; ++other) DrawValue(other);
      continue;
    }
    // The four keys that leave a field. A rule that returns true skips the moves below, so even
    // Esc does not reach the save prompt until the rule lets go.
    bool moves = code == key::kEnter || code == key::kEsc || code == key::kUp || code == key::kDown;
    if (moves && AfterEdit(field, code)) continue;
    if (code == key::kEnter || code == key::kDown) {
      field = field % kFieldCount + 1;
    } else if (code == key::kUp) {
      field = field == 1 ? kFieldCount : field - 1;
    } else if (code == key::kEsc) {
      if (std::optional<int> status = SavePrompt(field)) return *status;
    }
  }
}

void SetupProgram::Load() {
  FileSystem& files = Files();
  if (!files.Exists(ConfigFileName(kGameFileName))) {
    // With no file the form starts from empty lines, and cut_ stays empty, so ShowNotice says
    // nothing.
    config_ = DoorConfig{};
    PrintAt(" Configuration File Not Found, Editing New File ", 20, 16, MakeAttr(15, 4));
    PauseTicks(54);
    PrintAt(std::string(48, ' '), 20, 16, MakeAttr(15, 0));
    return;
  }
  config_ = SetupConfigFromText(platform::ReadWholeFile(files, ConfigFileName(kGameFileName), Share::kNone), &cut_);
}

void SetupProgram::ShowNotice() {
  if (cut_.empty()) return;
  // A hand-edited line longer than its field has been cut to fit; saving
  // would store it cut, so the sysop is told which lines those are.
  std::string lines;
  for (int n : cut_) lines += (lines.empty() ? "" : ", ") + std::to_string(n);
  Notice(std::string(cut_.size() == 1 ? " Line " : " Lines ") + lines + " Cut To Field Width ");
}

void SetupProgram::Notice(const std::string& text) {
  PrintAt(text, 20, 16, MakeAttr(15, 4));
  PauseTicks(54);
  PrintAt(std::string(text.size(), ' '), 20, 16, MakeAttr(15, 0));
}

void SetupProgram::DrawValue(int field) {
  PrintAt(Pad(ConfigLine(config_, field), Width(field)), kForm[field].row, kFieldCol, NormalAttr(field));
}

// Shows a screen as a box until a key is pressed. The rectangle must hold whatever the screen
// draws, since only the saved cells are put back.
void SetupProgram::Box(int top, int left, int bottom, int right, int screen) {
  RectBuffer saved;
  SaveRect(top, left, bottom, right, saved);
  ShowScreen(screen, false);
  WaitKey();
  RestoreRect(top, left, bottom, right, saved);
}

bool SetupProgram::AfterEdit(int field, int code) {
  switch (field) {
    case kBbsTypeField:
      // Lines 6 and 10 change with it; they are shown again too.
      if (ApplyBbsType(config_)) {
        DrawValue(kDropFileField);
        DrawValue(10);
      }
      DrawValue(kBbsTypeField);
      return false;
    case kDropFileField:
      ApplyDropFileNumber(config_);
      DrawValue(kDropFileField);
      if (StartsWith(Trim(config_.DropFileName), "DORINFO")) Box(7, 41, 11, 77, kDorinfoBox);
      return false;
    case kAsciiBulletinField:
      // LOG or NOLOG would have the file read back as the older layout and
      // rearranged: refused at once.
      if (std::string fault = ConfigLineFault(kAsciiBulletinField, config_.AsciiBulletinPath); !fault.empty()) {
        Notice(" " + fault + " ");
        return true;
      }
      if (ApplyAnsiBulletinFromAscii(config_)) DrawValue(8);
      return false;
    case kNodeTableField:
      return NodeTableRule(code);
    default:
      return false;
  }
}

// Lets the sysop go on only when the table exists and the key was not Enter. Enter opens the
// table's editor and then stays on the field; a missing table is created if the sysop agrees; a
// directory that cannot be found is cleared from the line.
bool SetupProgram::NodeTableRule(int code) {
  FileSystem& files = Files();
  std::string dir = SetupNodeTableDir(config_.NodeTableDir);
  config_.NodeTableDir = dir;
  DrawValue(kNodeTableField);

  bool searchable = false;
  bool exists = false;
  try {
    // An empty directory passes, and the table is then looked up by its file name alone.
    searchable = dir.empty() || files.IsDirectory(files.ResolveDosName(dir));
    if (searchable) {
      table_path_ = files.ResolveDosName(dir + kNodeTableFileName);
      exists = files.Exists(table_path_);
    }
  } catch (const RunTimeError&) {
    // A name that raises a run-time error while it is looked up is treated like a directory that
    // does not exist.
    searchable = false;
  }

  if (!searchable) {
    Box(13, 28, 17, 65, kBadDirectoryBox);
    config_.NodeTableDir.clear();
    DrawValue(kNodeTableField);
    return true;
  }
  if (!exists) {
    RectBuffer saved;
    SaveRect(13, 28, 17, 65, saved);
    ShowScreen(kCreateTableBox, false);
    int answer;
    // Only Y or N ends the question; Esc is ignored like other keys.
    do {
      answer = WaitKey();
    } while (answer != 'Y' && answer != 'y' && answer != 'N' && answer != 'n');
    if (answer == 'N' || answer == 'n') {
      RestoreRect(13, 28, 17, 65, saved);
      config_.NodeTableDir.clear();
      DrawValue(kNodeTableField);
      return true;
    }
    CreateNodeTable(files, table_path_);
    // The box goes before the editor starts, because the editor saves rows 3 to 19 for itself and
    // would otherwise put the box back when it closes.
    RestoreRect(13, 28, 17, 65, saved);
    HideCursor();
    NodeTableEditor(table_path_);
    ShowCursor();
    return true;
  }
  if (code == key::kEnter) {
    HideCursor();
    NodeTableEditor(table_path_);
    ShowCursor();
    return true;
  }
  return false;
}

std::optional<int> SetupProgram::SavePrompt(int& field) {
  ClearHelp();
  ShowScreen(kSavePromptScreen, false);
  for (;;) {
    int answer = WaitKey();
    if (answer == 'Y' || answer == 'y') {
      // Never a file the door would refuse, take otherwise than the form
      // shows it, or this program would read back otherwise: the sysop is
      // told which line and why, and sent to it.
      if (ConfigFault fault = FirstConfigFault(config_); fault.line != 0) {
        ClearHelp();
        Notice(" Line " + std::to_string(fault.line) + ": " + fault.reason + " ");
        field = fault.line;
        return std::nullopt;
      }
      return Save();
    }
    if (answer == 'N' || answer == 'n') {
      platform::TextScreen& screen = *platform::env().screen;
      screen.SetColor(7, 0);
      screen.ClearAll();
      return 0;
    }
    if (answer == key::kEsc) return std::nullopt;
  }
}

int SetupProgram::Save() {
  ClearHelp();
  ShowScreen(kWritingScreen, false);
  SaveSetupConfig(Files(), ConfigFileName(kGameFileName), config_);
  PrintAt("Configuration file written.", 21, 27, MakeAttr(7, 0));
  PauseTicks(54);
  ShowScreen(kClosingScreen, true);
  return 0;
}

// ---- The node table editor ----

void SetupProgram::DrawNode(int node, int row, bool selected) {
  // The record is read from the file at each draw, so the line shows what is stored; an edit must
  // be written before its row is drawn again.
  NodeEntry entry = ReadNodeEntry(Files(), table_path_, node, Share::kNone);
  PrintAt(NodeLine(node, entry), row, kListLeft, selected ? MakeAttr(15, 4) : MakeAttr(7, 0));
}

void SetupProgram::NodeTableEditor(const std::string& path) {
  table_path_ = path;
  RectBuffer saved;
  SaveRect(3, 8, 19, 73, saved);
  ShowScreen(kNodeFrame, false);
  ClearHelp();
  ShowScreen(kNodeListHelp, false);
  // Held open while the editor runs: a table that cannot be opened for
  // reading and writing ends the program here, before anything is drawn.
  std::unique_ptr<platform::File> file = Files().Open(path, Access::kReadWrite, Share::kNone);

  auto drawPage = [&](int first) {
    // The page is drawn full, ten records from `first`, so `first` may be at most
    // kNodeTableRecords - kListRows + 1.
    for (int i = 0; i < kListRows; ++i) DrawNode(first + i, kListTop + i, false);
  };
  drawPage(1);
  const ScrollingList list{kListTop, kListBottom, kListLeft, kListRight, kNodeTableRecords,
                           [this](int entry, int row, bool selected) { DrawNode(entry, row, selected); }};
  int node = 1, row = kListTop;
  DrawNode(node, row, true);
  for (;;) {
    int code = WaitKey();
    switch (code) {
      case key::kUp:
      case key::kDown:
        StepHighlight(list, code == key::kUp ? -1 : 1, node, row);
        break;
      case key::kHome:
        if (node == 1) break;
        drawPage(1);
        node = 1;
        row = kListTop;
        DrawNode(node, row, true);
        break;
      case key::kEnd:
        if (node == kNodeTableRecords) break;
        // The first record of the last page, which puts the final record on row 15, where the
        // highlight goes.
        drawPage(kNodeTableRecords - kListRows + 1);
        node = kNodeTableRecords;
        row = kListBottom;
        DrawNode(node, row, true);
        break;
      case key::kEnter:
      case key::kIns:
        EditNode(node, row);
        break;
      case key::kEsc:
        file.reset();
        RestoreRect(3, 8, 19, 73, saved);
        return;
      default:
        break;
    }
  }
}

void SetupProgram::EditNode(int node, int row) {
  FileSystem& files = Files();
  NodeEntry entry = ReadNodeEntry(files, table_path_, node, Share::kNone);
  DrawNode(node, row, false);
  int field = 1;
  for (;;) {
    ClearHelp();
    ShowScreen(kNodeListHelp + field, false);
    int code;
    if (field == 1) {
      std::string text = Pad(entry.PortAddress, 4);
      code = EditField(text, row, kPortCol, 7, kEditAttr, true, false);
      entry.PortAddress = text;
    } else if (field == 2) {
      std::string text = Pad(entry.PortIrq, 2);
      code = EditField(text, row, kIrqCol, 7, kEditAttr, true, true);
      entry.PortIrq = text;
      PrintAt(text, row, kIrqCol, 7);
    } else {
      if (Trim(entry.DropFileDir).empty()) entry.DropFileDir = DefaultNodeDir(Trim(config_.BbsType), node);
      std::string text = Pad(entry.DropFileDir, kDirWidth);
      // The directory keeps the letters the sysop typed, like the paths of
      // the form.
      code = EditField(text, row, kDirCol, 7, kEditAttr, false, false);
      entry.DropFileDir = Pad(platform::WithDirSeparator(Trim(text)), kDirWidth);
      PrintAt(entry.DropFileDir, row, kDirCol, MakeAttr(7, 0));
    }
    if (code == key::kEnter || code == key::kRight) {
      field = field % 3 + 1;
    } else if (code == key::kEsc || code == key::kUp || code == key::kDown) {
      break;
    }
  }
  // Every way out keeps the changes: the record is written back.
  WriteNodeEntry(files, table_path_, node, entry, Share::kNone);
  DrawNode(node, row, true);
  ClearHelp();
  ShowScreen(kNodeListHelp, false);
}

}  // namespace

// Turns a typed number into the type's name, drop file and, where it has one, node variable: "6"
// gives QuickBBS and DORINFO1.DEF. A name has no leading number and counts as 0, so passing over
// the field again changes nothing.
bool ApplyBbsType(DoorConfig& config) {
  long n = LeadingWholeNumber(Trim(config.BbsType));
  if (n < 1 || n > 18) return false;
  const BbsType& type = kBbsTypes[n - 1];
  config.BbsType = type.name;
  config.DropFileName = type.dropFile;
  if (type.nodeVar) config.NodeEnvVar = type.nodeVar;
  return true;
}

bool ApplyDropFileNumber(DoorConfig& config) {
  const std::string& value = config.DropFileName;
  // Only the first character counts, which suits a padded field: "4" followed by blanks gives
  // DORINFO1.DEF. A name that starts with a letter is left alone.
  if (value.empty() || value[0] < '1' || value[0] > '5') return false;
  config.DropFileName = kDropFiles[value[0] - '1'];
  return true;
}

bool ApplyAnsiBulletinFromAscii(DoorConfig& config) {
  std::string ascii = Trim(config.AsciiBulletinPath);
  size_t dot = ascii.find('.');
  if (dot == std::string::npos || ascii.size() <= 3 || !Trim(config.AnsiBulletinPath).empty()) return false;
  config.AnsiBulletinPath = ascii.substr(0, dot + 1);
  return true;
}

std::string NodeLine(int node, const NodeEntry& entry) {
  std::string number = std::to_string(node);
  // Node 7 becomes "007". The size test comes first because the subtraction is unsigned and would
  // wrap round for numbers longer than three digits.
  number = std::string(number.size() < 3 ? 3 - number.size() : 0, '0') + number;
  const std::string bar = "\xB3";  // CP437 vertical line
  // Drawn from column 10, the bars land on columns 16, 23 and 29, under those of the frame's
  // header, and the line ends at column 71.
  return "  " + number + " " + bar + " " + Pad(entry.PortAddress, 4) + " " + bar + "  " + Pad(entry.PortIrq, 2) +
         " " + bar + " " + Pad(entry.DropFileDir, kDirWidth) + " ";
}

// The name must match exactly, so the caller trims it first. Node 3 of PCBoard gives
// C:\PCB\NODE3\; types other than these two get no suggestion.
std::string DefaultNodeDir(const std::string& bbsType, int node) {
  if (bbsType == "Wildcat") return "C:\\WC30\\WCWORK\\NODE" + std::to_string(node) + "\\";
  if (bbsType == "PCBoard") return "C:\\PCB\\NODE" + std::to_string(node) + "\\";
  return "";
}

int RunSetupProgram() {
  // The console is reset before the program draws its form or reads a key.
  ResetConsole();
  SetupProgram program;
  return program.Run();
}
