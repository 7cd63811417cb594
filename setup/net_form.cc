#include "setup/net_form.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "console/console.h"
#include "console/screen_drawing.h"
#include "formats/text.h"
#include "net/net_settings.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/run_time_error.h"
#include "platform/text_screen.h"
#include "screens/screen_names.h"

namespace {

// Screens of the library.
constexpr int kNetFormScreen = screens::kNetworkForm;  // + field: the field's help (102 to 111)
constexpr int kMemberFrame = screens::kMemberList;
constexpr int kMemberHelp = screens::kHelpNet113;  // + 1 the address's help, + 2 the password's
constexpr int kNetSavePrompt = screens::kNetSavePrompt;

constexpr int kFieldCol = 28;
constexpr int kEditAttr = 31;
constexpr int kMembersField = kNetFormFields + 1;

struct NetField {
  const char* key;  // the setting's name in the file
  int row;
  int width;
  bool digits;
};

// Index 0 unused: fields count from 1.
constexpr NetField kNetForm[kNetFormFields + 1] = {
    {"", 0, 0, false},
    {"Network", 3, 16, false},   {"Address", 4, 23, false},  {"BBS", 5, 30, false},
    {"Role", 6, 6, false},       {"Hub", 8, 23, false},      {"Hub", 9, 40, false},
    {"Outbound", 11, 50, false}, {"Inbound", 12, 50, false}, {"Zone", 13, 5, true},
};
constexpr int kMembersRow = 15;

// The member list.
constexpr int kBoxTop = 3, kBoxLeft = 3, kBoxBottom = 16, kBoxRight = 78;
constexpr int kListTop = 6, kListBottom = 15, kListRows = 10;
constexpr int kAddressCol = 12, kPasswordCol = 37;
constexpr int kAddressWidth = 23, kPasswordWidth = 40;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string();
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::pair<std::string, std::string> Words(std::string_view value) {
  std::string v = TrimBlanks(value);
  size_t blank = v.find_first_of(" \t");
  if (blank == std::string::npos) return {v, std::string()};
  return {v.substr(0, blank), TrimBlanks(v.substr(blank))};
}

platform::FileSystem& Files() { return *platform::env().files; }

class NetworkForm {
 public:
  void Run();

 private:
  void DrawValue(int field);
  void DrawMembersLine();
  void ClearHelp() { ScrollRectDown(18, 4, 22, 77, 5); }
  void Notice(const std::string& text);
  // The save prompt: true when the form is done, false to go back to it on
  // `field`.
  bool SavePrompt(int& field);
  bool Save(int& field);
  void MemberList();
  void DrawMember(int entry, int row, bool selected);
  void EditMember(int entry, int row);

  NetFormValues values_;
};

void NetworkForm::Run() {
  ShowScreen(kNetFormScreen, true);
  platform::FileSystem& files = Files();
  std::string error;
  if (files.Exists(kNetSettingsFileName)) {
    std::string text = platform::ReadWholeFile(files, kNetSettingsFileName, platform::Share::kNone);
    values_ = NetFormFromText(text);
    if (!ParseNetSettings(text, error)) {
      // What is wrong with the file as it stands, for the sysop to mend.
      Notice(error);
    }
  }
  for (int field = 1; field <= kNetFormFields; ++field) DrawValue(field);
  DrawMembersLine();
  int field = 1;
  for (;;) {
    ClearHelp();
    ShowScreen(kNetFormScreen + field, false);
    int code;
    if (field == kMembersField) {
      code = WaitKey();
      if (code == key::kEnter || code == key::kIns) {
        HideCursor();
        MemberList();
        ShowCursor();
        continue;
      }
    } else {
      const NetField& f = kNetForm[field];
      std::string value = Pad(values_.fields[static_cast<size_t>(field - 1)], f.width);
      code = EditField(value, f.row, kFieldCol, MakeAttr(15, 0), kEditAttr, false, f.digits);
      values_.fields[static_cast<size_t>(field - 1)] = TrimBlanks(value);
      DrawValue(field);
    }
    if (code == key::kEnter || code == key::kDown) {
      field = field % kMembersField + 1;
    } else if (code == key::kUp) {
      field = field == 1 ? kMembersField : field - 1;
    } else if (code == key::kEsc) {
      if (SavePrompt(field)) return;
    }
  }
}

void NetworkForm::DrawValue(int field) {
  const NetField& f = kNetForm[field];
  PrintAt(Pad(values_.fields[static_cast<size_t>(field - 1)], f.width), f.row, kFieldCol, MakeAttr(15, 0));
}

void NetworkForm::DrawMembersLine() {
  size_t n = values_.members.size();
  PrintAt(Pad(std::to_string(n) + (n == 1 ? " member" : " members") + "  (Enter: the list)", 30), kMembersRow,
          kFieldCol, MakeAttr(15, 0));
}

void NetworkForm::Notice(const std::string& text) {
  std::string shown = " " + text.substr(0, 72) + " ";
  PrintAt(shown, 20, 4, MakeAttr(15, 4));
  PauseTicks(54);
  PrintAt(std::string(shown.size(), ' '), 20, 4, MakeAttr(15, 0));
}

bool NetworkForm::SavePrompt(int& field) {
  ClearHelp();
  ShowScreen(kNetSavePrompt, false);
  for (;;) {
    int answer = WaitKey();
    if (answer == 'Y' || answer == 'y') return Save(field);
    if (answer == 'N' || answer == 'n') return true;
    if (answer == key::kEsc) return false;
  }
}

bool NetworkForm::Save(int& field) {
  platform::FileSystem& files = Files();
  if (values_.Empty()) {
    // Every field empty: no network.
    if (files.Exists(kNetSettingsFileName)) files.Remove(kNetSettingsFileName);
    ClearHelp();
    PrintAt("No network: QUINTARA.NET removed.", 21, 22, MakeAttr(7, 0));
    PauseTicks(54);
    return true;
  }
  std::vector<int> fieldOfLine;
  std::string text = NetFormText(values_, fieldOfLine);
  std::string error;
  // Never a file the network would refuse or read otherwise.
  if (!ParseNetSettings(text, error)) {
    ClearHelp();
    int at = NetFormFieldOfError(error, fieldOfLine);
    Notice(error.substr(error.find(':') + 2));
    field = at == 0 ? kMembersField : at;
    return false;
  }
  std::optional<NetSettings> settings = ParseNetSettings(text, error);
  for (auto [dir, at] : {std::pair{settings->outbound, 7}, std::pair{settings->inbound, 8}}) {
    if (!files.IsDirectory(dir)) {
      ClearHelp();
      Notice(dir + " is not a directory");
      field = at;
      return false;
    }
  }
  if (!files.Exists(kNetSettingsFileName) && files.CreateNew(kNetSettingsFileName, "")) {
    // The file holds the links' passwords: a new one is the BBS user's own.
    if (std::optional<platform::FileAttributes> a = files.Attributes(kNetSettingsFileName)) {
      a->mode = 0600;
      files.Open(kNetSettingsFileName, platform::Access::kReadWrite, platform::Share::kNone)->SetAttributes(*a);
    }
  }
  platform::ReplaceSysopFile(files, kNetSettingsFileName, text);
  ClearHelp();
  PrintAt("Network settings written.", 21, 27, MakeAttr(7, 0));
  PauseTicks(54);
  return true;
}

void NetworkForm::DrawMember(int entry, int row, bool selected) {
  const int attr = selected ? MakeAttr(15, 4) : MakeAttr(7, 0);
  std::string line;
  if (entry <= static_cast<int>(values_.members.size())) {
    const auto& [address, password] = values_.members[static_cast<size_t>(entry - 1)];
    line = Pad(std::to_string(entry), 4) + "   " + Pad(address, kAddressWidth) + "  " + Pad(password, kPasswordWidth);
  } else {
    line = Pad("new", 4) + "   " + Pad("", kAddressWidth) + "  " + Pad("", kPasswordWidth);
  }
  PrintAt(line, row, kAddressCol - 7, attr);
}

void NetworkForm::MemberList() {
  RectBuffer saved;
  SaveRect(kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, saved);
  ShowScreen(kMemberFrame, false);
  ClearHelp();
  ShowScreen(kMemberHelp, false);
  auto count = [&] { return static_cast<int>(values_.members.size()) + 1; };
  int entry = 1, row = kListTop;
  auto drawPage = [&](int first) {
    for (int i = 0; i < kListRows; ++i) {
      if (first + i <= count()) {
        DrawMember(first + i, kListTop + i, false);
      } else {
        PrintAt(std::string(4 + 3 + kAddressWidth + 2 + kPasswordWidth, ' '), kListTop + i, kAddressCol - 7, MakeAttr(7, 0));
      }
    }
  };
  drawPage(1);
  DrawMember(entry, row, true);
  for (;;) {
    ScrollingList list{kListTop, kListBottom, kBoxLeft + 1, kBoxRight - 1, count(),
                       [this](int e, int r, bool selected) { DrawMember(e, r, selected); }};
    int code = WaitKey();
    if (code == key::kUp || code == key::kDown) {
      StepHighlight(list, code == key::kUp ? -1 : 1, entry, row);
    } else if (code == key::kEnter || code == key::kIns) {
      EditMember(entry, row);
      drawPage(entry - (row - kListTop));
      DrawMember(entry, row, true);
    } else if (code == key::kDel && entry <= static_cast<int>(values_.members.size())) {
      values_.members.erase(values_.members.begin() + (entry - 1));
      drawPage(entry - (row - kListTop));
      DrawMember(entry, row, true);
    } else if (code == key::kEsc) {
      RestoreRect(kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, saved);
      DrawMembersLine();
      return;
    }
  }
}

void NetworkForm::EditMember(int entry, int row) {
  bool added = entry > static_cast<int>(values_.members.size());
  if (added) values_.members.emplace_back();
  auto& [address, password] = values_.members[static_cast<size_t>(entry - 1)];
  DrawMember(entry, row, false);
  int field = 1;
  for (;;) {
    ClearHelp();
    ShowScreen(kMemberHelp + field, false);
    std::string text = Pad(field == 1 ? address : password, field == 1 ? kAddressWidth : kPasswordWidth);
    int code = EditField(text, row, field == 1 ? kAddressCol : kPasswordCol, MakeAttr(7, 0), kEditAttr, false, false);
    (field == 1 ? address : password) = TrimBlanks(text);
    DrawMember(entry, row, false);
    if (code == key::kEnter || code == key::kRight) {
      field = field % 2 + 1;
    } else if (code == key::kEsc || code == key::kUp || code == key::kDown) {
      break;
    }
  }
  // A new line left empty adds nothing.
  if (added && address.empty() && password.empty()) values_.members.pop_back();
  ClearHelp();
  ShowScreen(kMemberHelp, false);
}

}  // namespace

bool NetFormValues::Empty() const {
  return members.empty() && std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return f.empty(); });
}

NetFormValues NetFormFromText(std::string_view text) {
  NetFormValues v;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    std::string clean = TrimBlanks(BlankControls(line));
    if (clean.empty() || clean[0] == ';' || clean[0] == '#') continue;
    auto [word, value] = Words(clean);
    std::string key = Lower(word);
    if (key == "member") {
      v.members.push_back(Words(value));
    } else if (key == "hub") {
      auto [address, password] = Words(value);
      v.fields[4] = address;
      v.fields[5] = password;
    } else {
      for (int f = 1; f <= kNetFormFields; ++f) {
        if (f != 5 && f != 6 && key == Lower(kNetForm[f].key)) v.fields[static_cast<size_t>(f - 1)] = value;
      }
    }
  }
  return v;
}

std::string NetFormText(const NetFormValues& v, std::vector<int>& fieldOfLine) {
  std::string out;
  fieldOfLine.clear();
  auto line = [&](int field, const std::string& key, const std::string& value) {
    out += key + std::string(key.size() < 9 ? 9 - key.size() : 1, ' ') + value + "\r\n";
    fieldOfLine.push_back(field);
  };
  for (int f : {1, 2, 3, 4}) {
    if (!v.fields[static_cast<size_t>(f - 1)].empty()) line(f, kNetForm[f].key, v.fields[static_cast<size_t>(f - 1)]);
  }
  if (!v.fields[4].empty() || !v.fields[5].empty()) line(5, "Hub", TrimBlanks(v.fields[4] + " " + v.fields[5]));
  for (const auto& [address, password] : v.members) line(0, "Member", TrimBlanks(address + " " + password));
  for (int f : {7, 8, 9}) {
    if (!v.fields[static_cast<size_t>(f - 1)].empty()) line(f, kNetForm[f].key, v.fields[static_cast<size_t>(f - 1)]);
  }
  return out;
}

int NetFormFieldOfError(const std::string& error, const std::vector<int>& fieldOfLine) {
  const std::string prefix = std::string(kNetSettingsFileName) + " line ";
  if (error.rfind(prefix, 0) == 0) {
    size_t n = static_cast<size_t>(std::atoi(error.c_str() + prefix.size()));
    if (n >= 1 && n <= fieldOfLine.size()) {
      int field = fieldOfLine[n - 1];
      // The hub's line holds its address and its password.
      if (field == 5 && error.find("password") != std::string::npos) return 6;
      return field;
    }
  }
  // A missing setting: the field that gives it.
  static const std::pair<const char*, int> kMissing[] = {
      {"\"network\"", 1}, {"\"address\"", 2}, {"\"bbs\"", 3}, {"\"role\"", 4}, {"\"Hub\"", 5},
      {"\"Member\"", 0},  {"\"outbound\"", 7}, {"\"inbound\"", 8},
  };
  for (const auto& [word, field] : kMissing) {
    if (error.find(word) != std::string::npos) return field;
  }
  return 1;
}

void RunNetworkForm() {
  NetworkForm form;
  form.Run();
}
