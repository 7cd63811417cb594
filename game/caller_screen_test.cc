// The caller sees what the sysop sees: the whole door runs in-process, from
// start-up to the end of the visit, with a caller on the FOSSIL link, and
// every time it waits the caller's screen (the bytes sent, shown by an ANSI
// terminal) is compared cell for cell with the console's rows 1 to 23. The
// walks between them pass every menu, prompt, list page and notice the door
// draws, the sysop's chat and time keys and the time warning included.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "door/caller_link.h"
#include "door/door_session.h"
#include "door/time_budget.h"
#include "formats/champ_file.h"
#include "formats/node_table.h"
#include "formats/player_file.h"
#include "formats/summary_file.h"
#include "formats/test_drop_file.h"
#include "formats/test_screen_library.h"
#include "game/cards.h"
#include "game/game.h"
#include "game/game_state.h"
#include "game/hands_file.h"
#include "game/main_flow.h"
#include "league/league_state.h"
#include "platform/ansi_interpreter.h"
#include "platform/fake_env.h"
#include "platform/keyboard.h"
#include "platform/link.h"
#include "platform/program_state.h"
#include "platform/run_time_error.h"
#include "platform/utf8.h"

namespace {

constexpr int kToday = 15;
const char* const kDate = "06-15-2026";
constexpr double kNoon = 12 * 3600.0;
// The door's longest pause is 5 seconds: a door that has sent nothing for
// longer is waiting for a key.
constexpr double kQuiet = 6.0;

// ---- The game directory --------------------------------------------------

struct Site {
  std::string multiNode = "N";
  std::string nodeVariable;
  std::string handsPerDay = "3";
  std::string extraDays = "2";
  std::string aheadDay = "20";
};

std::string ConfigFile(const Site& site) {
  return CrLfLines({"Lantern Cove BBS", "Orla Fenwick", site.multiNode, "LOG", "Synchronet", "DOOR.SYS", "BULLETIN.ASC",
                "BULLETIN.ANS", "A comment", site.nodeVariable, "", site.handsPerDay, site.extraDays, site.aheadDay});
}

Score Points(int64_t whole) { return whole * kScoreUnit; }

PlayerRec Player(const std::string& name, int64_t monthPoints, int64_t todayPoints) {
  PlayerRec p;
  p.PlayerName = name;
  p.MonthScore = Points(monthPoints);
  p.LastPlayed = std::string(10, ' ');
  for (int d = 1; d <= 31; ++d) p.HandsAllowed[d] = 3;
  for (int d = 1; d < kToday; d += 2) {
    p.DayPlayed[d] = true;
    p.HandsPlayed[d] = 3;
    p.DayScore[d] = Points(monthPoints / 8);
    ++p.DaysPlayed;
  }
  if (todayPoints > 0) {
    p.DayPlayed[kToday] = true;
    p.HandsPlayed[kToday] = 3;
    p.DayScore[kToday] = Points(todayPoints);
    ++p.DaysPlayed;
  }
  p.Wins = static_cast<int16_t>(monthPoints % 7);
  return p;
}

const char* const kNames[] = {"MARGIT OKONKWO", "DESMOND FAIRWEATHER", "LIN QIAOHUI", "PETRA NOVAKOVA", "OSEI BONSU",
                              "ROSALIND PIKE", "TEODOR ILIESCU", "AMARA NWOSU", "JONAS BRENNAN", "SVEA LINDQVIST",
                              "HUGO MARCHETTI", "NADIA HAKIMI", "CORMAC DUFFY", "YUKI TANABE", "ELSA WIGREN",
                              "RAFAEL SOLIS", "IMOGEN HART", "KWAME ASANTE", "BEATRIX VOGEL", "ANSEL MORROW"};

// The caller's record, when a walk gives the caller one: today's hands and
// extra days as the walk needs them.
struct CallerRecord {
  bool present = false;
  int handsPlayedToday = 0;
  int handsAllowedToday = 3;
  int extraDaysToday = 0;
  bool missedDays = true;  // days 1 to 14 left open
};

std::string PlayerFileBytes(const CallerRecord& caller) {
  std::string out;
  for (size_t i = 0; i < std::size(kNames); ++i) {
    int64_t month = 250000 - 11000 * static_cast<int64_t>(i);
    out += EncodePlayer(Player(kNames[i], month, i % 3 == 2 ? 0 : 9000 - 300 * static_cast<int64_t>(i)));
  }
  if (caller.present) {
    PlayerRec p = Player("WANDA TESTER", 40000, 0);
    for (int d = 1; d < kToday && !caller.missedDays; ++d) {
      p.DayPlayed[d] = true;
      p.HandsPlayed[d] = 3;
    }
    p.DayPlayed[kToday] = true;
    p.HandsPlayed[kToday] = static_cast<int16_t>(caller.handsPlayedToday);
    p.HandsAllowed[kToday] = static_cast<int16_t>(caller.handsAllowedToday);
    p.ExtraDays = static_cast<int16_t>(caller.extraDaysToday);
    p.LastPlayed = kDate;
    p.DaysPlayed = 0;
    for (int d = 1; d <= 31; ++d) p.DaysPlayed = static_cast<int16_t>(p.DaysPlayed + (p.DayPlayed[d] ? 1 : 0));
    out += EncodePlayer(p);
  }
  return out;
}

std::string ChampsFileBytes() {
  ChampRec c;
  c.LastMonthName = "DESMOND FAIRWEATHER";
  c.LastMonthScore = 312500;
  c.LastMonthDate = "06-01-2026";
  c.AllTimeName = "MARGIT OKONKWO";
  c.AllTimeScore = 401250;
  c.AllTimeDate = "04-01-2026";
  for (int d = 1; d <= 31; ++d) {
    c.DayChampName[d] = d < kToday ? kNames[d % std::size(kNames)] : "Nobody Yet";
    c.DayChampScore[d] = d < kToday ? 12000 + 100 * d : 0;
    c.DayChampRecNo[d] = d < kToday ? 1 + d % static_cast<int>(std::size(kNames)) : 0;
  }
  c.LastDay = kToday;
  return EncodeChamps(c);
}

std::string SummaryFileBytes() {
  std::string out;
  for (size_t i = 0; i < std::size(kNames); ++i) {
    SummaryRec s;
    s.PlayerName = kNames[(i + 7) % std::size(kNames)];
    s.MonthScore = Points(300000 - 9000 * static_cast<int64_t>(i));
    s.Bonus = Points(i % 4 == 0 ? 10000 : 0);
    s.DaysWon = i % 4 == 0 ? "0312" : "";
    s.DaysPlayed = static_cast<int16_t>(30 - i);
    s.Wins = static_cast<int16_t>(12 - i / 2);
    s.FreeHands = static_cast<int16_t>(i % 5);
    out += EncodeSummary(s);
  }
  return out;
}

// Every hand of the month dealt so that it can be won with every discard:
// the four aces first, one a column, then the other cards a suit at a
// time, four of one suit a round. The lowest of a round falls on the ace
// of its suit and goes first, under the highest; the ace, uncovered, then
// takes the other three.
std::string EasyMonth() {
  DayHands day;
  for (int h = 1; h <= kHandsPerDay; ++h) {
    auto& hand = day.Cards[static_cast<size_t>(h)];
    size_t p = 1;
    for (int suit = 0; suit < 4; ++suit) hand[p++] = static_cast<int16_t>(13 * suit + 13);
    for (int suit = 0; suit < 4; ++suit) {
      for (int round = 0; round < 3; ++round) {
        int lowest = 13 * suit + 4 * round + 1;
        int higher = lowest + 1;
        for (int column = 0; column < 4; ++column) {
          hand[p++] = static_cast<int16_t>(column == suit ? lowest : higher++);
        }
      }
    }
  }
  std::string content;
  for (int d = 1; d <= 30; ++d) content += EncodeDayHands(day);
  return content;
}

// ---- What the caller does ------------------------------------------------

enum class Act {
  kCaller,     // the caller types (one key, sent whole) once the door waits
  kSysop,      // the sysop presses a key on the console's keyboard
  kThink,      // the caller thinks: the clock moves on, no key
  kWarnSoon,   // the caller thinks, pressing a key the prompt ignores now and
               // then, until the door's time is below four minutes
  kPlayHand,   // the caller plays the hand in progress to its end
  kRunOut,     // the caller thinks, with an ignored key now and then, until
               // the door ends the visit
  kMark,       // the console's picture is kept ...
  kSameAsMark, // ... and is the same again now (the time fields aside)
  kCursorAt,   // both cursors stand at (row, column) = (seconds, keys)
  kFailWrite,  // the next write to a file fails (a disk error)
};

struct Step {
  Act act;
  std::string keys;
  platform::PcKey sysopKey{};
  double seconds = 0;
  bool useFreeCard = false;
};

// One step for each character of `keys`.
std::vector<Step> Keys(const std::string& keys) {
  std::vector<Step> steps;
  for (char c : keys) steps.push_back({Act::kCaller, std::string(1, c)});
  return steps;
}
Step Seq(const std::string& keys) { return {Act::kCaller, keys}; }
Step SysopChar(char c) { return {Act::kSysop, "", platform::PcKey{static_cast<uint8_t>(c), 0}}; }
Step SysopScan(uint8_t scan) { return {Act::kSysop, "", platform::PcKey{0, scan}}; }
Step Think(double seconds) { return {Act::kThink, "", {}, seconds}; }
Step WarnSoon(const std::string& ignoredKey) { return {Act::kWarnSoon, ignoredKey}; }
Step PlayHand(bool useFreeCard = false) { return {Act::kPlayHand, "", {}, 0, useFreeCard}; }
Step RunOut(const std::string& ignoredKey) { return {Act::kRunOut, ignoredKey}; }
Step Mark() { return {Act::kMark, ""}; }
Step SameAsMark() { return {Act::kSameAsMark, ""}; }
Step FailNextWrite() { return {Act::kFailWrite, ""}; }
Step CursorAt(int row, int col) { return {Act::kCursorAt, std::to_string(col), {}, static_cast<double>(row)}; }

std::vector<Step> Then(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
std::vector<Step> One(Step step) { return {step}; }

struct Walk {
  const char* name;
  std::vector<Step> steps;
  int exitReason;
  std::function<void(platform::FakeEnv&)> setUp;
};

// ---- Cells ---------------------------------------------------------------

bool Blank(uint8_t ch) { return ch == ' ' || ch == 0 || ch == 255; }

// What a caller in monochrome sees of a console cell in colour.
uint8_t GreyShades(uint8_t attr) {
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  int mfg = fg == 0 ? (bg == 7 ? 0 : 7) : fg <= 7 ? 7 : fg == 8 ? 8 : 15;
  int mbg = bg == 7 ? 7 : 0;
  return static_cast<uint8_t>(mfg | (mbg << 4) | (attr & 0x80));
}

// The two cells look the same: the same character in the same colours (a
// blank's foreground cannot be seen). A caller in monochrome sees the
// console's colours in grey shades, or as they are where they were sent
// before the caller chose monochrome.
bool Looks(platform::Cell caller, platform::Cell console, bool mono) {
  auto same = [&](uint8_t expected) {
    bool callerBlank = Blank(caller.ch), consoleBlank = Blank(console.ch);
    if (callerBlank || consoleBlank) return callerBlank && consoleBlank && (caller.attr & 0x70) == (expected & 0x70);
    return caller.ch == console.ch && caller.attr == expected;
  };
  return same(console.attr) || (mono && same(GreyShades(console.attr)));
}

std::string Hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// ---- The walk ------------------------------------------------------------

struct ScriptDone {};

class CallerScreenWalk {
 public:
  explicit CallerScreenWalk(const Walk& walk) : walk_(walk) {}
  ~CallerScreenWalk() {
    // The door's link is closed before its descriptors are.
    platform::ResetProgramState();
    for (int fd : fds_) close(fd);
  }

  // Runs the door to the end of the visit; the mismatches found.
  std::vector<std::string> Run() {
    platform::ResetProgramState();
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return {"no socket pair"};
    fds_ = {pair[0], pair[1]};
    int big = 1 << 20;
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    fcntl(pair[1], F_SETFL, O_NONBLOCK);
    SetCallerStdio(pair[0], pair[0]);
    peer_ = pair[1];

    fake_.clock.Set(kDate, kNoon);
    fake_.system.command_line = "FOSSIL";
    fake_.files.Put("QUINTARA.SLB", BuiltFile("QUINTARA.SLB"));
    fake_.files.Put("QUINTARA.ANS", BuiltFile("QUINTARA.ANS"));
    fake_.files.Put("QUINTARA.ASC", BuiltFile("QUINTARA.ASC"));
    fake_.files.Put("QUINTARA.CFG", ConfigFile(Site{}));
    fake_.files.Put("DOORINFO.DAT", NewNodeTableBytes());
    fake_.files.Put("DOOR.SYS", DoorSysText({.minutes = 60}));
    fake_.files.Put("QUINTARA.CHP", ChampsFileBytes());
    fake_.files.Put("QUINTARA.DAT", PlayerFileBytes({}));
    fake_.files.Put("QUINTARA.RES", SummaryFileBytes());
    fake_.files.Put("QUINTARA.HND", EasyMonth());
    if (walk_.setUp) walk_.setUp(fake_);
    utf8_ = fake_.system.command_line.find("UTF8") != std::string::npos;
    fake_.waiter.on_wait = [this](double seconds) { OnWait(seconds); };

    try {
      QuintaraMain();
      problems_.push_back("the door's main flow returned");
    } catch (const platform::ProgramExit&) {
      bool runningOut = next_ + 1 == walk_.steps.size() && walk_.steps[next_].act == Act::kRunOut;
      if (next_ < walk_.steps.size() && !runningOut) {
        problems_.push_back("the visit ended before step " + std::to_string(next_ + 1) + " (" + Where() + ")");
      }
    } catch (const ScriptDone&) {
      problems_.push_back("the door still waits after the last step (" + Where() + ")");
    } catch (const platform::RunTimeError& e) {
      problems_.push_back("run-time error " + std::to_string(e.number()) + " in " + Session.CurrentProc);
    }
    // The last picture of the visit, which no wait follows.
    Drain();
    Compare();
    if (walk_.exitReason >= 0 && static_cast<int>(Session.ExitReason) != walk_.exitReason) {
      problems_.push_back("the visit ended with reason " + std::to_string(static_cast<int>(Session.ExitReason)) + ", not " +
                          std::to_string(walk_.exitReason));
    }
    return problems_;
  }

 private:
  void OnWait(double seconds) {
    if (++waits_ > 200000) throw ScriptDone{};
    Drain();
    uint64_t version = fake_.screen.Version();
    if (version != seen_version_ || got_bytes_) {
      seen_version_ = version;
      got_bytes_ = false;
      quiet_ = 0;
    }
    // The console's wipes (the intro's, the split screen's) are drawn on the
    // console alone, a step every 0.0075 seconds.
    if (seconds != 0.0075) Compare();
    quiet_ += seconds;
    if (quiet_ < kQuiet) return;
    if (next_ >= walk_.steps.size()) {
      if (quiet_ > 60) throw ScriptDone{};
      return;
    }
    while (next_ < walk_.steps.size() && !Perform(walk_.steps[next_])) ++next_;
    quiet_ = 0;
  }

  // Carries out a step, or its next part; true when the door is to act on
  // it before the next one (false: the step is done).
  bool Perform(const Step& step) {
    switch (step.act) {
      case Act::kCaller:
        Type(step.keys);
        ++next_;
        return true;
      case Act::kSysop:
        fake_.keyboard.Push(step.sysopKey);
        last_ = "sysop key";
        ++next_;
        return true;
      case Act::kThink:
        fake_.clock.Advance(step.seconds);
        last_ = "a pause of " + std::to_string(static_cast<int>(step.seconds)) + " s";
        ++next_;
        return true;
      case Act::kWarnSoon:
        if (Session.SecondsLeft < 4 * 60) return false;
        fake_.clock.Advance(std::min(200.0, Session.SecondsLeft - 4 * 60 + 20.0));
        Type(step.keys);
        return true;
      case Act::kPlayHand:
        return PlayOneKey(step.useFreeCard);
      case Act::kRunOut:
        fake_.clock.Advance(std::min(200.0, Session.SecondsLeft + 5.0));
        Type(step.keys);
        return true;
      case Act::kMark:
        mark_ = fake_.screen;
        return false;
      case Act::kSameAsMark:
        ExpectSameAsMark();
        return false;
      case Act::kFailWrite:
        fake_.files.FailWriteAfter(1);
        return false;
      case Act::kCursorAt: {
        int row = static_cast<int>(step.seconds), col = std::stoi(step.keys);
        if (fake_.screen.CursorRow() != row || fake_.screen.CursorCol() != col || caller_.CursorRow() != row ||
            caller_.CursorCol() != col) {
          problems_.push_back(Where() + ": the console's cursor is at " + std::to_string(fake_.screen.CursorRow()) +
                              "," + std::to_string(fake_.screen.CursorCol()) + ", the caller's at " +
                              std::to_string(caller_.CursorRow()) + "," + std::to_string(caller_.CursorCol()) +
                              ", not at " + std::to_string(row) + "," + std::to_string(col));
        }
        return false;
      }
    }
    return false;
  }

  void Type(const std::string& keys) {
    (void)!::write(peer_, keys.data(), keys.size());
    last_ = "key " + Printable(keys);
  }

  // One key of the hand in play; false once the hand is over. The hand's
  // cards all go under an ace, so playing whatever can be discarded and
  // dealing when nothing can wins it.
  bool PlayOneKey(bool useFreeCard) {
    const HandState& hand = Game.Hand;
    bool over = hand.StockLeft == 0;
    for (int c = 1; c <= 4; ++c) {
      if (hand.Count(c) != 1 || hand.TopEntry(c).Rank != kAceRank) over = false;
    }
    if (over || hand.NextDeal == 0) return false;
    int target = 0;
    for (int c = 1; c <= 4 && target == 0; ++c) {
      if (hand.Count(c) == 0) continue;
      const DeckEntry& card = hand.TopEntry(c);
      for (int other = 1; other <= 4; ++other) {
        if (other == c || hand.Count(other) == 0) continue;
        const DeckEntry& top = hand.TopEntry(other);
        if (top.Suit == card.Suit && card.Rank < top.Rank) target = c;
      }
    }
    if (target == 0) {
      if (hand.StockLeft == 0) return false;
      Type("\r");
      return true;
    }
    if (hand.CursorColumn != target) {
      Type(hand.CursorColumn < target ? "2" : "8");
      return true;
    }
    Type(useFreeCard && !hand.FreeCardUsed ? "F" : " ");
    return true;
  }

  void Drain() {
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(peer_, buffer, sizeof buffer)) > 0) {
      std::string decoded;
      std::string_view bytes(buffer, static_cast<size_t>(n));
      if (utf8_) {
        // A caller whose terminal speaks UTF-8 is sent the CP437 glyphs in it.
        decoded = platform::Utf8ToCp437(bytes, decoder_);
        bytes = decoded;
      }
      got_bytes_ = true;
      if (cleared_) {
        terminal_.Feed(bytes);
        continue;
      }
      // Before the first clear the caller's screen holds what the BBS left
      // there: the comparison starts with it.
      pending_ += bytes;
      size_t at = pending_.find("\x1b[2J");
      if (at == std::string::npos) {
        if (pending_.size() > 3) pending_.erase(0, pending_.size() - 3);
        continue;
      }
      cleared_ = true;
      terminal_.Feed(std::string_view(pending_).substr(at));
      pending_.clear();
    }
  }

  void Compare() {
    if (!cleared_ || problems_.size() >= 12) return;
    bool mono = Session.ColorMode == 2;
    for (int r = 1; r <= 23; ++r) {
      for (int c = 1; c <= 80; ++c) {
        platform::Cell mine = caller_.At(r, c);
        platform::Cell theirs = fake_.screen.At(r, c);
        if (Looks(mine, theirs, mono)) continue;
        std::ostringstream report;
        report << Where() << ": row " << r << ", column " << c << ": the caller has '"
               << Printable(std::string(1, static_cast<char>(mine.ch))) << "' in " << Hex(mine.attr)
               << ", the console '" << Printable(std::string(1, static_cast<char>(theirs.ch))) << "' in "
               << Hex(theirs.attr) << (mono ? " (caller in monochrome)" : "") << "\n  caller:  |"
               << platform::Cp437ToUtf8(caller_.RowText(r)) << "|\n  console: |"
               << platform::Cp437ToUtf8(fake_.screen.RowText(r)) << "|";
        std::string text = report.str();
        // One report per place and moment.
        if (text != last_problem_) problems_.push_back(text);
        last_problem_ = text;
        return;
      }
    }
  }

  // The picture kept, time fields (row 8) aside, is back.
  void ExpectSameAsMark() {
    for (int r = 1; r <= 23; ++r) {
      if (r == Session.TimeUsedRow) continue;
      for (int c = 1; c <= 80; ++c) {
        if (Looks(fake_.screen.At(r, c), mark_.At(r, c), false)) continue;
        problems_.push_back(Where() + ": row " + std::to_string(r) + " is not as it was\n  before: |" +
                            platform::Cp437ToUtf8(mark_.RowText(r)) + "|\n  now:    |" +
                            platform::Cp437ToUtf8(fake_.screen.RowText(r)) + "|");
        break;
      }
    }
  }

  std::string Where() const {
    return "after step " + std::to_string(next_) + " (" + last_ + ", " + Session.CurrentProc + ")";
  }

  static std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char ch : text) {
      if (ch == 27) {
        out += "ESC";
      } else if (ch == '\r') {
        out += "CR";
      } else if (ch < 32 || ch >= 127) {
        out += "<" + Hex(ch) + ">";
      } else {
        out += static_cast<char>(ch);
      }
    }
    return out;
  }

  const Walk& walk_;
  platform::FakeEnv fake_;
  platform::TextScreen caller_;
  platform::TextScreen mark_;
  bool utf8_ = false;
  platform::Utf8Decoder decoder_;
  platform::AnsiInterpreter terminal_{caller_};
  std::vector<int> fds_;
  int peer_ = -1;
  bool cleared_ = false;
  std::string pending_;
  bool got_bytes_ = false;
  uint64_t seen_version_ = 0;
  double quiet_ = 0;
  size_t next_ = 0;
  std::string last_ = "start";
  int waits_ = 0;
  std::vector<std::string> problems_;
  std::string last_problem_;
};

using platform::scan::kF1;
using platform::scan::kF10;
using platform::scan::kF2;
using platform::scan::kF7;

constexpr int kAnyReason = -1;
constexpr int kQuitBeforePlaying = 3, kNormalExit = 4, kAlreadyPlayed = 2, kIdle = 7, kTimeUp = 9, kForcedOff = 10;

// The caller's record holds today: `played` of `allowed` hands, `extra`
// make-up days taken today.
std::function<void(platform::FakeEnv&)> CallerHasPlayed(int played, int allowed, int extra) {
  return [=](platform::FakeEnv& fake) {
    CallerRecord caller;
    caller.present = true;
    caller.handsPlayedToday = played;
    caller.handsAllowedToday = allowed;
    caller.extraDaysToday = extra;
    fake.files.Put("QUINTARA.DAT", PlayerFileBytes(caller));
  };
}

std::function<void(platform::FakeEnv&)> Minutes(int minutes) {
  return [=](platform::FakeEnv& fake) { fake.files.Put("DOOR.SYS", DoorSysText({.minutes = minutes})); };
}

// Three hands ended at once, the last of the day: its prompt (35) follows.
std::vector<Step> ThreeHandsEnded() { return Keys("DPDPD"); }

TEST(CallerScreen, EqualsTheConsoleThroughEveryMenuAndPrompt) {
  const Walk walks[] = {
      {"the main menu and the league's screens",
       Then({Keys(" "),               // start-up: any key
             Keys("2 x"),             // standings: a page, the next, the end
             Keys("3"), Keys("0\r"),  // score card: a day not on the card
             Keys("3\r xx"),          // the day offered: two pages, the end
             Keys("3\b2\r xx"),       // the day offered, edited to the 12th
             Keys("4x"),              // the day champions
             Keys("5 x"),             // last month's summary
             Keys("6       x"),       // help: eight pages
             Keys("6 A"),             // help, stopped at its second page
             Keys("7N"),              // not quitting
             Keys("7Y")}),
       kQuitBeforePlaying, nullptr},
      {"monochrome from the menu", Keys(" A2 x3\rxx30\r4x5 x6A7NA7Y"), kQuitBeforePlaying, nullptr},
      {"a monochrome game and calendar",
       Then({Keys(" A1"), One(PlayHand()), Keys("PDPDPDPD"), Keys("QY"), Keys("Y3\r"), Keys("WADQN")}), kNormalExit,
       nullptr},
      {"a hand won, the standings at the end",
       Then({Keys(" 1"), One(PlayHand()), Keys("QY"), Keys("2 x3\r xx340\r4x5 x1")}), kNormalExit, nullptr},
      {"the play keys",
       Then({Keys(" 1"), One(Seq("\x1b[A")), Keys("82\r"),
             Keys("W A"),          // who is online: a page, then the end
             Keys("R"),            // the redraw
             Keys("H A"),          // help from the game
             Keys("S2 x1"),        // the standings from the game
             One(PlayHand(true)),  // won with the free card
             Keys("PDCDP"), Keys("DPD"), Keys("PD"),  // five hands: a won hand and 45 discards add two
             Keys("CDQ"),
             Keys("N"),            // no make-up day
             Keys("N")}),
       kNormalExit, nullptr},
      {"a make-up day chosen after today's hands",
       Then({Keys(" 1"), ThreeHandsEnded(), Keys("Q"),  // the make-up question
             Keys("Y"),                                 // the calendar
             Keys("xY"),                                // a day, then which one
             Keys("15\r"), Keys("40\r"), Keys("3\r"),   // today, no such day, the 3rd
             Keys("DQN")}),
       kNormalExit, nullptr},
      {"the make-up calendar declined", Then({Keys(" 1"), ThreeHandsEnded(), Keys("QYNN")}), kNormalExit, nullptr},
      {"make-up days offered at the start", Keys(" 1Y2\rDQN"), kNormalExit, CallerHasPlayed(3, 3, 0)},
      {"today played, no extra day left", Keys(" 1"), kAlreadyPlayed, CallerHasPlayed(3, 3, 2)},
      {"days ahead offered at the start", Keys(" 1Y20\rDQN"), kNormalExit,
       [](platform::FakeEnv& fake) {
         CallerRecord caller;
         caller.present = true;
         caller.handsPlayedToday = 3;
         caller.missedDays = false;
         fake.files.Put("QUINTARA.DAT", PlayerFileBytes(caller));
         Site site;
         site.aheadDay = "10";
         fake.files.Put("QUINTARA.CFG", ConfigFile(site));
       }},
      {"the tenth hand of the day won", Then({Keys(" 1"), One(PlayHand()), Keys("QNN")}), kNormalExit,
       CallerHasPlayed(9, 10, 0)},
      {"the time warning between hands and in play",
       Then({Keys(" 1D"), One(WarnSoon("!")), Keys("P"), One(Think(50)), Keys("DQN")}), kNormalExit,
       Minutes(12)},
      {"the time runs out in play", Then({Keys(" 1"), One(RunOut("!"))}), kTimeUp, Minutes(8)},
      {"an idle caller", Then({Keys(" 1"), One(Think(301))}), kIdle, nullptr},
      {"the sysop's chat in the menu and in the game",
       Then({Keys(" "), One(SysopScan(kF7)), One(SysopChar('H')), One(SysopChar('i')), One(SysopChar('\r')),
             Keys("yo\bu"), Keys("\r\r\r\rwrapped"), One(SysopChar(27)), Keys("1"), One(SysopScan(kF7)), Keys("ok\r!"),
             One(SysopChar('\b')), One(SysopChar(27)), Keys("DQN")}),
       kNormalExit, nullptr},
      {"the sysop's time keys and force-off",
       Then({Keys(" 1"), One(SysopScan(kF1)), One(SysopScan(kF2)), One(SysopScan(kF2)), One(SysopScan(kF10))}),
       kForcedOff, nullptr},
      {"the time adjustment and monochrome chosen at start-up", Keys("YM2 x7Y"), kQuitBeforePlaying,
       [](platform::FakeEnv& fake) {
         Site site;
         site.multiNode = "Y";
         fake.files.Put("QUINTARA.CFG", ConfigFile(site));
         fake.files.Put("DOOR.SYS", DoorSysText({.minutes = 60, .graphics = "NG"}));
         fake.clock.SetSeconds(23 * 3600 + 40 * 60);
         fake.system.command_line = "FOSSIL SPLIT";
       }},
      {"a disk error after start-up: the failure report", Then({Keys(" 1D"), One(FailNextWrite()), Keys("P")}),
       kAnyReason, nullptr},
      {"a caller whose terminal speaks UTF-8", Then({Keys(" 2 x1W A"), One(PlayHand()), Keys("QN")}), kNormalExit,
       [](platform::FakeEnv& fake) { fake.system.command_line = "FOSSIL UTF8"; }},
      {"colour chosen at start-up", Keys("C7Y"), kQuitBeforePlaying,
       [](platform::FakeEnv& fake) { fake.files.Put("DOOR.SYS", DoorSysText({.minutes = 60, .graphics = "NG"})); }},
      {"the first visit: hands shuffled, empty lists, no summary yet", Keys(" 2x3\rx4x5x7Y"), kQuitBeforePlaying,
       [](platform::FakeEnv& fake) {
         for (const char* file : {"QUINTARA.CHP", "QUINTARA.DAT", "QUINTARA.RES", "QUINTARA.HND"}) {
           fake.files.Remove(file);
         }
       }},
      {"the first visit of a month: the last month closed", Keys(" 5 x7Y"), kQuitBeforePlaying,
       [](platform::FakeEnv& fake) { fake.clock.Set("07-02-2026", kNoon); }},
  };
  for (const Walk& walk : walks) {
    CallerScreenWalk run(walk);
    std::vector<std::string> problems = run.Run();
    for (const std::string& problem : problems) ADD_FAILURE() << walk.name << ": " << problem;
  }
}

// The time warning borrows the game's message box: whatever it interrupts
// (play, a question between hands, the make-up questions, a day half typed)
// is on the screen again afterwards, and the prompt's keys still work.
TEST(TimeWarning, GivesTheMessageAreaBackAsItWas) {
  // Warned while waiting at the point where the walk marks the screen.
  auto warnedAt = [](std::vector<Step> before, std::vector<Step> after) {
    return Then({before, One(Mark()), One(WarnSoon("!")), One(SameAsMark()), after});
  };
  auto longer = [](int minutes, std::function<void(platform::FakeEnv&)> also = nullptr) {
    return [=](platform::FakeEnv& fake) {
      fake.files.Put("DOOR.SYS", DoorSysText({.minutes = minutes}));
      if (also) also(fake);
    };
  };
  const Walk walks[] = {
      {"in play", warnedAt(Keys(" 1"), Keys("DQN")), kNormalExit, longer(12)},
      {"a hand not won, hands left", warnedAt(Keys(" 1D"), Keys("PDQN")), kNormalExit, longer(12)},
      {"a hand won, hands left", warnedAt(Then({Keys(" 1"), One(PlayHand())}), Keys("QN")), kNormalExit, longer(25)},
      {"the last hand not won", warnedAt(Then({Keys(" 1"), ThreeHandsEnded()}), Keys("QNN")), kNormalExit, longer(12)},
      {"the last hand won", warnedAt(Then({Keys(" 1"), One(PlayHand())}), Keys("QNN")), kNormalExit,
       longer(25, CallerHasPlayed(9, 10, 0))},
      {"the make-up question", warnedAt(Then({Keys(" 1"), ThreeHandsEnded(), Keys("Q")}), Keys("NN")), kNormalExit,
       longer(12)},
      {"the calendar's question", warnedAt(Then({Keys(" 1"), ThreeHandsEnded(), Keys("QY")}), Keys("NN")),
       kNormalExit, longer(12)},
      {"a make-up day half typed",
       warnedAt(Then({Keys(" 1"), ThreeHandsEnded(), Keys("QYY1")}), Then({One(CursorAt(22, 68)), Keys("\b3\rDQN")})),
       kNormalExit, longer(12)},
  };
  for (const Walk& walk : walks) {
    CallerScreenWalk run(walk);
    std::vector<std::string> problems = run.Run();
    for (const std::string& problem : problems) ADD_FAILURE() << walk.name << ": " << problem;
  }
}

}  // namespace
