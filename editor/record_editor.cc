#include "editor/record_editor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen_drawing.h"
#include "formats/file_names.h"
#include "formats/player_file.h"
#include "formats/text.h"
#include "platform/clock.h"
#include "platform/coding.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/run_time_error.h"
#include "platform/text_screen.h"
#include "screens/screen_names.h"

namespace {

using platform::Access;
using platform::File;
using platform::FileSystem;
using platform::RunTimeError;
using platform::Share;

// The door's player file, and its copy from before the last deletion.
const std::string kDataFile = PlayerFileName(kGameFileName);
const std::string kBackupFile = PlayerBackupFileName(kGameFileName);

// Screens of the library.
constexpr int kDeletePrompt = screens::kDeletePrompt;
constexpr int kListScreen = screens::kPlayerList;
constexpr int kFormScreen = screens::kRecordForm;
constexpr int kSavePrompt = screens::kSaveOrAbandon;

// The list: ten names on rows 8 to 17.
constexpr int kListTop = 8, kListBottom = 17, kListRows = 10;
constexpr int kNameCol = 26;

// The form: values at column 34, the help texts in rows 19 to 21.
constexpr int kValueCol = 34;
constexpr int kValueAttr = 14;
constexpr int kEditAttr = 112;
constexpr int kFieldCount = 11;
constexpr int kPlayedField = 3;

constexpr Score kMaxWholeScore = 922337203685477;
constexpr Score kMaxScore = kMaxWholeScore * kScoreUnit;
constexpr int16_t kMaxCount = 32767;

// What a field's text must be before the form takes it.
enum class FieldKind {
  kName,   // any text: the name as the field shows it
  kFlag,   // TRUE or FALSE, switched with the space bar
  kWhole,  // a whole number of digits, 0 to the field's most
  kDate,   // a date of the calendar written MM-DD-YYYY
};

struct FormField {
  int row;
  int width;
  FieldKind kind;
  const char* label;  // how a refusal names it
  int64_t most;       // kWhole: the largest value the record and the field hold
};
// Index 0 unused: fields count from 1. A score is stored as its value
// times 10,000 in 64 bits; a count in 16 bits; neither is ever negative,
// and none holds more digits than its field shows.
constexpr FormField kFields[kFieldCount + 1] = {
    {0, 0, FieldKind::kName, "", 0},
    {5, 30, FieldKind::kName, "Player Name", 0},
    {6, 15, FieldKind::kWhole, "Monthly Score", kMaxWholeScore},
    {7, 5, FieldKind::kFlag, "Played", 0},
    {8, 10, FieldKind::kWhole, "Daily Score", 9999999999},
    {9, 2, FieldKind::kWhole, "Hands Played", 99},
    {10, 2, FieldKind::kWhole, "Hands Allowed", 99},
    {11, 2, FieldKind::kWhole, "Days Played", 99},
    {12, 3, FieldKind::kWhole, "Wins", 999},
    {13, 3, FieldKind::kWhole, "Free Hands", 999},
    {14, 2, FieldKind::kWhole, "Extra Days", 99},
    {15, 10, FieldKind::kDate, "Last Played", 0},
};

struct HelpLine {
  int row, col;
  const char* text;
};

// The help text of each field, drawn where it stands.
const std::vector<HelpLine> kHelp[kFieldCount + 1] = {
    {},
    {{20, 12, "This is the name of the player. Be careful editing this."}},
    {{19, 12, "This is the total Monthly Score. This can be any number"},
     {20, 12, "ranging from 0 to 922,337,203,685,477. Do Not use commas."}},
    {{19, 12, "This is TRUE or FALSE if player has played any hands on"},
     {20, 12, "the selected day. Set this to FALSE if you are resetting"},
     {21, 12, "a players day. Use SPACE BAR to toggle TRUE / FALSE."}},
    {{19, 11, "This is the Individual Daily Scores. It defaults to the"},
     {20, 11, "current day. If you are resetting a players day then set"},
     {21, 11, "this value to zero. Also subtract total from Monthly Score."}},
    {{19, 12, "This is the number of hands played for the current day."},
     {20, 12, "When this equals the Hands Allowed parameter then the"},
     {21, 12, "player has no remaining hands for the day."}},
    {{19, 12, "This is the number of Hands Allowed for the current day."},
     {20, 12, "This will equal the number of hands the Sysop has allowed"},
     {21, 12, "per day plus any hands the player has won on this day."}},
    {{19, 13, "This is the total days played in the current month. You"},
     {20, 13, "should subtract one from this when resetting a day."}},
    {{20, 12, "This is the total wins the user has for the current month."}},
    {{19, 14, "This is number of free hands player has won for the"}, {20, 14, "current month."}},
    {{19, 12, "This is the number of Extra Days the user has played for"},
     {20, 12, "the current day. This works with the value set for extra"},
     {21, 12, "days in the configuration file."}},
    {{19, 13, "This is the date the player last played. If resetting"},
     {20, 13, "a players day so they can play again then set the date"},
     {21, 13, "back one day. This must be entered in this exact format."}},
};

FileSystem& Files() { return *platform::env().files; }

void ClearScreen() {
  platform::TextScreen& screen = *platform::env().screen;
  screen.SetColor(7, 0);
  screen.ClearAll();
}

// The number at the start of a text split into its mantissa (sign, digits,
// point, digits) and its exponent, so the value can be scaled by a power of
// ten without leaving decimal arithmetic.
struct NumberPrefix {
  std::string mantissa;
  int64_t exponent = 0;
};

NumberPrefix PrefixOf(std::string_view text) {
  auto digit = [&](size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  NumberPrefix n;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool any = false;
  while (digit(i)) ++i, any = true;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (digit(i)) ++i, any = true;
  }
  if (!any) return n;
  n.mantissa = std::string(text.substr(start, i - start));
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    bool negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) negative = text[j++] == '-';
    if (digit(j)) {
      int64_t e = 0;
      while (digit(j)) {
        if (e < 100000) e = e * 10 + (text[j] - '0');
        ++j;
      }
      n.exponent = negative ? -e : e;
    }
  }
  return n;
}

std::string CountText(int16_t value) { return std::to_string(value); }

// A number with thousands commas: 922,337,203,685,477.
std::string Grouped(int64_t value) {
  std::string digits = std::to_string(value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

// Whether a trimmed text is a whole number of digits no larger than `most`.
bool WholeUpTo(const std::string& text, int64_t most) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  size_t first = text.find_first_not_of('0');
  if (first == std::string::npos) return true;  // zero
  const std::string digits = text.substr(first);
  const std::string limit = std::to_string(most);
  if (digits.size() != limit.size()) return digits.size() < limit.size();
  return digits <= limit;
}

// Whether a trimmed text is a date MM-DD-YYYY of the calendar.
bool IsDate(const std::string& text) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  DateParts date = DatePartsOf(text);
  return date.month >= 1 && date.month <= 12 && date.day >= 1 &&
         date.day <= platform::DaysInMonthOf(date.month, date.year);
}

// The message under the form, on the row the save uses.
constexpr int kMessageRow = 17;
void ShowMessage(const std::string& text) {
  PrintAt(std::string(64, ' '), kMessageRow, 8, MakeAttr(15, 0));
  if (!text.empty()) PrintAt(text, kMessageRow, 12, MakeAttr(12, 0));
}

// ---- Copying the data file ----

// Files are copied through a buffer of this many bytes, so the editor's
// memory does not grow with the player file.
constexpr size_t kCopyChunk = size_t{1} << 20;

bool AllZero(std::string_view bytes) {
  uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    any |= word;
  }
  for (; i < bytes.size(); ++i) any |= static_cast<unsigned char>(bytes[i]);
  return any == 0;
}

// A new file's content, appended in order and written a chunk of
// kCopyChunk bytes at a time. A chunk of zero bytes only is not written: a
// sparse player file (records written far beyond the others) is copied
// sparse, so its copy takes no more disk than it does, and the time a copy
// takes goes with the records it holds.
class ChunkedCopy {
 public:
  explicit ChunkedCopy(File& out) : out_(out) { buffer_.reserve(kCopyChunk); }

  // Appends bytes [from, to) of `in`. A file that ends before `to` (cut
  // short by another program while it was held) fails the copy with
  // "input past end", before anything is replaced.
  void Append(File& in, uint64_t from, uint64_t to) {
    while (from < to) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(kCopyChunk - buffer_.size(), to - from));
      std::string bytes = in.ReadAt(from, want);
      if (bytes.empty()) throw RunTimeError(platform::kInputPastEnd, "the player file ended while it was copied");
      buffer_ += bytes;
      from += bytes.size();
      if (buffer_.size() == kCopyChunk) Flush();
    }
  }

  // Writes what is left; a file that ends in zero bytes gets its length.
  void Finish() {
    Flush();
    if (out_.Size() < written_) out_.Truncate(written_);
  }

 private:
  void Flush() {
    if (!AllZero(buffer_)) out_.WriteAt(written_, buffer_);
    written_ += buffer_.size();
    buffer_.clear();
  }

  File& out_;
  std::string buffer_;
  uint64_t written_ = 0;
};

// ---- The editor ----

class RecordEditor {
 public:
  int Run();

 private:
  enum class ListResult { kQuit, kDelete };

  // The record's values as text, the per-day ones for every day of the
  // month (index = day).
  struct FormValues {
    std::string name, month_score, days_played, wins, free_hands, extra_days, last_played;
    std::array<std::string, 32> played, day_score, hands_played, hands_allowed;
  };

  ListResult ListLoop();
  // The name of record recNo as the list shows it, read from the file when
  // it is drawn: the list holds no more than the screen shows, whatever
  // the number of players.
  std::string NameOf(int recNo);
  void DrawName(int recNo, int row, bool selected);
  void EditRecord(int recNo);
  void DeleteRecord(int recNo);

  // The form.
  std::string& Value(int field) { return ValueIn(values_, field); }
  std::string& ValueIn(FormValues& values, int field);
  void DrawField(int field, int attr);
  void DrawDayFields();
  void DrawDayHeader(bool afterChange);
  void ShowHelp(int field);
  // Writes the fields whose text the sysop changed into the record's bytes;
  // false when nothing changed.
  bool StoreChanged(std::string& bytes) const;

  std::unique_ptr<File> data_;
  int selected_ = 1;

  // The record being edited as read, its values being edited, and those
  // values as the form first showed them: a field whose text is unchanged is
  // not written, so a value the form cannot show exactly (a score with a
  // fraction, a name with odd bytes, a flag stored as 1) stays as stored.
  std::string record_bytes_;
  FormValues values_;
  FormValues loaded_;
  int days_ = 31;
  int day_ = 1;
};

// Ends the program through the error exit: what a failed file operation
// and an unusable screen library lead to.
int ErrorExit(int number, const std::string& problem = "") {
  ClearScreen();
  PrintAt("An Error " + std::to_string(number) + " Has Occured - Program Terminated...", 1, 1, 7);
  // What was wrong, where the failure knows it (the screen library).
  if (!problem.empty()) PrintAt(problem, 3, 1, 7);
  return 1;
}

int RecordEditor::Run() {
  for (;;) {
    if (!Files().Exists(kDataFile)) {
      ClearScreen();
      PrintAt(kDataFile + " File Not Found - Program Terminated.", 1, 1, MakeAttr(15, 4));
      return 1;
    }
    data_ = Files().Open(kDataFile, Access::kReadWrite, Share::kShared);
    if (platform::RecordCount(*data_, kPlayerRecSize) < 1) {
      data_.reset();
      ClearScreen();
      PrintAt("No Records To Edit...", 1, 1, MakeAttr(15, 4));
      return 0;
    }
    if (ListLoop() == ListResult::kQuit) {
      data_.reset();
      ClearScreen();
      return 0;
    }
    DeleteRecord(selected_);
  }
}

std::string RecordEditor::NameOf(int recNo) {
  std::string record = platform::ReadRecord(*data_, static_cast<uint64_t>(recNo), kPlayerRecSize);
  return Pad(record.size() < kPlayerNameWidth ? std::string() : platform::GetText(record, 0, kPlayerNameWidth),
             kPlayerNameWidth);
}

void RecordEditor::DrawName(int recNo, int row, bool selected) {
  const std::string name = NameOf(recNo);
  if (selected) {
    PrintAt(" " + name + " ", row, kNameCol - 1, MakeAttr(0, 7));
  } else {
    PrintAt(" " + name + " ", row, kNameCol - 1, MakeAttr(7, 0));
  }
}

RecordEditor::ListResult RecordEditor::ListLoop() {
  for (;;) {
    const uint64_t records = platform::RecordCount(*data_, kPlayerRecSize);
    const int count = static_cast<int>(std::min<uint64_t>(records, std::numeric_limits<int>::max()));
    if (count < 1) return ListResult::kQuit;
    ShowScreen(kListScreen, true);
    HideCursor();
    for (int k = 1; k <= std::min(count, kListRows); ++k) {
      PrintAt(NameOf(k), kListTop + k - 1, kNameCol, MakeAttr(7, 0));
    }
    const ScrollingList list{kListTop, kListBottom, kNameCol, kNameCol + 30, count,
                             [this](int recNo, int row, bool selected) { DrawName(recNo, row, selected); }};
    selected_ = 1;
    int row = kListTop;
    DrawName(selected_, row, true);
    bool restart = false;
    while (!restart) {
      int code = WaitKey();
      switch (code) {
        case key::kUp:
        case key::kDown:
          StepHighlight(list, code == key::kUp ? -1 : 1, selected_, row);
          break;
        case key::kEnter:
          EditRecord(selected_);
          restart = true;
          break;
        case key::kDel: {
          ShowScreen(kDeletePrompt, false);
          for (;;) {
            int answer = WaitKey();
            if (answer == 'Y' || answer == 'y') return ListResult::kDelete;
            if (answer == 'N' || answer == 'n' || answer == key::kEsc) break;
          }
          restart = true;
          break;
        }
        case key::kEsc:
          return ListResult::kQuit;
        default:
          break;
      }
    }
  }
}

std::string& RecordEditor::ValueIn(FormValues& v, int field) {
  switch (field) {
    case 1: return v.name;
    case 2: return v.month_score;
    case 3: return v.played[static_cast<size_t>(day_)];
    case 4: return v.day_score[static_cast<size_t>(day_)];
    case 5: return v.hands_played[static_cast<size_t>(day_)];
    case 6: return v.hands_allowed[static_cast<size_t>(day_)];
    case 7: return v.days_played;
    case 8: return v.wins;
    case 9: return v.free_hands;
    case 10: return v.extra_days;
    default: return v.last_played;
  }
}

void RecordEditor::DrawField(int field, int attr) {
  PrintAt(Pad(Value(field), kFields[field].width), kFields[field].row, kValueCol, attr);
}

void RecordEditor::DrawDayFields() {
  for (int field = 3; field <= 6; ++field) DrawField(field, MakeAttr(14, 0));
}

void RecordEditor::DrawDayHeader(bool afterChange) {
  // After a change the header may have become shorter ("22nd" -> "1st"):
  // two blanks wipe what the longer one left.
  std::string header = " " + DayOrdinal(day_) + (afterChange ? "  " : "");
  PrintAt(header, 7, 49, MakeAttr(12, 0));
}

void RecordEditor::ShowHelp(int field) {
  ClearRect(19, 8, 21, 72, 7);
  for (const HelpLine& line : kHelp[field]) PrintAt(line.text, line.row, line.col, MakeAttr(7, 0));
}

void RecordEditor::EditRecord(int recNo) {
  ShowScreen(kFormScreen, true);
  DateParts today = DatePartsOf(platform::env().clock->Date());
  days_ = platform::DaysInMonthOf(today.month, today.year);
  day_ = std::clamp(today.day, 1, days_);
  DrawDayHeader(false);

  record_bytes_ = platform::ReadRecord(*data_, static_cast<uint64_t>(recNo), kPlayerRecSize);
  const PlayerRec record = DecodePlayer(record_bytes_);
  FormValues& shown = values_;
  shown.name = Trim(record.PlayerName);
  shown.month_score = ScoreDigits(record.MonthScore);
  for (int d = 1; d <= days_; ++d) {
    auto i = static_cast<size_t>(d);
    shown.played[i] = record.DayPlayed[i] ? "TRUE" : "FALSE";
    shown.day_score[i] = ScoreDigits(record.DayScore[i]);
    shown.hands_played[i] = CountText(record.HandsPlayed[i]);
    shown.hands_allowed[i] = CountText(record.HandsAllowed[i]);
  }
  shown.days_played = CountText(record.DaysPlayed);
  shown.wins = CountText(record.Wins);
  shown.free_hands = CountText(record.FreeHands);
  shown.extra_days = CountText(record.ExtraDays);
  shown.last_played = Trim(record.LastPlayed);
  loaded_ = values_;
  for (int field = 1; field <= kFieldCount; ++field) DrawField(field, kValueAttr);

  int field = 1;
  bool refused = false;  // a refusal stands under the form
  // The value the current field had when the sysop came to it: what Alt-R
  // brings back while a refused value is being corrected.
  std::optional<std::string> field_entry;
  for (;;) {
    ShowHelp(field);
    const FormField& f = kFields[field];
    int code;
    if (field == kPlayedField) {
      DrawField(field, MakeAttr(0, 7));
      platform::env().screen->SetCursor(f.row, kValueCol);
      code = ReadKey();
      if (code == key::kSpace) {
        std::string& v = Value(field);
        v = v == "TRUE" ? "FALSE" : "TRUE";
        continue;
      }
      DrawField(field, MakeAttr(14, 0));
    } else {
      std::string text = Pad(Value(field), f.width);
      if (!field_entry) field_entry = text;
      code = EditField(text, f.row, kValueCol, kValueAttr, kEditAttr, true, false, refused ? &*field_entry : nullptr);
      Value(field) = text;
    }
    const bool leaves = code == key::kEnter || code == key::kDown || code == key::kUp || code == key::kPgUp ||
                        code == key::kPgDn || code == key::kEsc;
    if (leaves) {
      // A value the sysop changed is taken only when the record can hold
      // it as the form shows it; one left as loaded is never written.
      std::string refusal;
      if (Trim(Value(field)) != Trim(ValueIn(loaded_, field))) refusal = FieldRefusal(field, Value(field));
      if (!refusal.empty()) {
        ShowMessage(refusal);
        refused = true;
        continue;
      }
      if (refused) ShowMessage("");
      refused = false;
      field_entry.reset();
    }
    if (code == key::kEnter || code == key::kDown) {
      field = field % kFieldCount + 1;
    } else if (code == key::kUp) {
      field = field == 1 ? kFieldCount : field - 1;
    } else if (code == key::kPgUp || code == key::kPgDn) {
      day_ = code == key::kPgUp ? day_ % days_ + 1 : (day_ == 1 ? days_ : day_ - 1);
      DrawDayHeader(true);
      DrawDayFields();
    } else if (code == key::kEsc) {
      break;
    }
  }

  ShowScreen(kSavePrompt, false);
  for (;;) {
    int answer = WaitKey();
    if (answer == 'A' || answer == 'a') return;
    if (answer == key::kEsc) break;
  }
  PrintAt(std::string(64, ' '), kMessageRow, 8, MakeAttr(15, 0));
  PrintAt("Saving Changes...", kMessageRow, 32, MakeAttr(15, 0));
  // The record as it stands now (a door may have saved it since it was
  // opened): only the fields changed here are written over it.
  std::string bytes = platform::ReadRecord(*data_, static_cast<uint64_t>(recNo), kPlayerRecSize);
  if (bytes.size() != kPlayerRecSize) bytes = record_bytes_;
  if (bytes.size() != kPlayerRecSize) bytes = EncodePlayer(PlayerRec{});
  if (StoreChanged(bytes)) platform::WriteRecord(*data_, static_cast<uint64_t>(recNo), bytes);
}

bool RecordEditor::StoreChanged(std::string& bytes) const {
  namespace f = player_field;
  bool any = false;
  auto changed = [&any](const std::string& now, const std::string& then) {
    bool differs = Trim(now) != Trim(then);
    any = any || differs;
    return differs;
  };
  const FormValues& v = values_;
  const FormValues& was = loaded_;
  if (changed(v.name, was.name)) platform::PutText(bytes, f::kPlayerName, kPlayerNameWidth, Trim(v.name));
  if (changed(v.month_score, was.month_score)) platform::PutInt64(bytes, f::kMonthScore, ScoreFromText(v.month_score));
  for (int d = 1; d <= days_; ++d) {
    auto i = static_cast<size_t>(d);
    if (changed(v.played[i], was.played[i])) {
      platform::PutFlag(bytes, f::kDayPlayed + 2 * i, Upper(Trim(v.played[i])) == "TRUE");
    }
    if (changed(v.day_score[i], was.day_score[i])) {
      platform::PutInt64(bytes, f::kDayScore + 8 * i, ScoreFromText(v.day_score[i]));
    }
    if (changed(v.hands_played[i], was.hands_played[i])) {
      platform::PutInt16(bytes, f::kHandsPlayed + 2 * i, CountFromText(v.hands_played[i]));
    }
    if (changed(v.hands_allowed[i], was.hands_allowed[i])) {
      platform::PutInt16(bytes, f::kHandsAllowed + 2 * i, CountFromText(v.hands_allowed[i]));
    }
  }
  if (changed(v.days_played, was.days_played)) platform::PutInt16(bytes, f::kDaysPlayed, CountFromText(v.days_played));
  if (changed(v.wins, was.wins)) platform::PutInt16(bytes, f::kWins, CountFromText(v.wins));
  if (changed(v.free_hands, was.free_hands)) platform::PutInt16(bytes, f::kFreeHands, CountFromText(v.free_hands));
  if (changed(v.extra_days, was.extra_days)) platform::PutInt16(bytes, f::kExtraDays, CountFromText(v.extra_days));
  if (changed(v.last_played, was.last_played)) platform::PutText(bytes, f::kLastPlayed, 10, v.last_played);
  return any;
}

void RecordEditor::DeleteRecord(int recNo) {
  data_.reset();
  FileSystem& files = Files();
  // The data file is held exclusively from the copy to its replacement:
  // a door on another node, which holds it the same way while it saves a
  // caller's record, saves before the deletion or after it, into the new
  // file, never into the one being replaced. Both files are written whole
  // through a temporary and a rename, so a stop at any point leaves the
  // data file as it was or without the record, and the backup as it was or
  // holding the whole file. Both are streamed from the data file through
  // one bounded buffer.
  std::unique_ptr<File> data = files.Open(kDataFile, Access::kReadWrite, Share::kExclusive);
  const uint64_t size = data->Size();
  const uint64_t count = size / kPlayerRecSize;
  if (recNo < 1 || static_cast<uint64_t>(recNo) > count) return;  // gone meanwhile: nothing to delete
  const uint64_t gone = static_cast<uint64_t>(recNo - 1) * kPlayerRecSize;
  platform::ReplaceWholeFileWith(files, kBackupFile, [&](File& out) {
    ChunkedCopy copy(out);
    copy.Append(*data, 0, size);
    copy.Finish();
  });
  platform::ReplaceWholeFileWith(files, kDataFile, [&](File& out) {
    ChunkedCopy copy(out);
    copy.Append(*data, 0, gone);
    copy.Append(*data, gone + kPlayerRecSize, count * kPlayerRecSize);
    copy.Finish();
  });
}

}  // namespace

std::string FieldRefusal(int field, std::string_view text) {
  if (field < 1 || field > kFieldCount) return std::string();
  const FormField& f = kFields[field];
  const std::string value = Trim(text);
  switch (f.kind) {
    case FieldKind::kName:
    case FieldKind::kFlag:
      return std::string();
    case FieldKind::kWhole:
      if (WholeUpTo(value, f.most)) return std::string();
      return std::string(f.label) + ": digits only, 0 to " + Grouped(f.most) + ".";
    case FieldKind::kDate:
      if (IsDate(value)) return std::string();
      return std::string(f.label) + ": a date of the calendar, as MM-DD-YYYY.";
  }
  return std::string();
}

Score ScoreFromText(std::string_view text) {
  NumberPrefix n = PrefixOf(text);
  if (n.mantissa.empty()) return 0;
  // The value times 10,000, rounded exactly: the same digits with the
  // exponent raised by four.
  int64_t scaled = NumericValueRounded(n.mantissa + "E" + std::to_string(n.exponent + 4));
  return std::clamp<int64_t>(scaled, 0, kMaxScore);
}

int16_t CountFromText(std::string_view text) {
  return static_cast<int16_t>(std::clamp<int64_t>(NumericValueRounded(text), 0, kMaxCount));
}

int RunRecordEditor() {
  // An unusable screen library ends the editor through its error exit.
  struct LibraryUnusable {
    LibraryProblem problem;
  };
  ScreenLibraryFailure = [](const LibraryProblem& problem) { throw LibraryUnusable{problem}; };
  struct ResetHook {
    ~ResetHook() { ScreenLibraryFailure = nullptr; }
  } reset;
  ResetConsole();
  try {
    RecordEditor editor;
    return editor.Run();
  } catch (const RunTimeError& e) {
    return ErrorExit(e.number());
  } catch (const LibraryUnusable& e) {
    return ErrorExit(e.problem.number, e.problem.text);
  }
}
