// A key is one key wherever the door reads keys: at every place that takes
// keys (a prompt, a digits-only line field, a pause, a library screen that
// a key cuts short, the intro file, the key flush, the chat), for every kind
// of sequence a terminal sends, on every kind of link, with the caller's
// bytes arriving together or a byte at a time.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door/caller_line.h"
#include "door/chat.h"
#include "door/door_session.h"
#include "door/input_test_fixture.h"
#include "door/key_reading.h"
#include "door/line_editor.h"
#include "door/local_keys.h"
#include "door/output.h"
#include "door/run_visit.h"
#include "door/screen_display.h"
#include "door/test_session.h"
#include "door/visit_end.h"
#include "formats/test_screen_library.h"
#include "platform/clock.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"
#include "platform/stdio_link.h"
#include "platform/telnet_link.h"
#include "platform/terminal_keyboard.h"
#include "platform/utf8_link.h"

namespace {

const std::string E = "\x1b";
const std::string NUL(1, '\0');
using Keys = std::vector<std::string>;

// Thrown by the test's exit sequence: a place that waited for a key that
// never came ends the visit.
struct ExitRan {};

enum class LinkKind { kSerial, kStdio, kTelnet, kUtf8Telnet, kLocal };

struct LinkCase {
  const char* name;
  LinkKind kind;
};
const LinkCase kLinks[] = {
    {"serial line", LinkKind::kSerial},        {"standard input and output", LinkKind::kStdio},
    {"telnet socket", LinkKind::kTelnet},      {"UTF-8 telnet socket", LinkKind::kUtf8Telnet},
    {"local keyboard", LinkKind::kLocal},
};

// A kind of sequence and the keys it is: from a caller (on a telnet link
// when `telnet` says otherwise) and from the sysop's keyboard in local
// mode, where the cursor keys have names of their own, F1 is served and
// ESC before a letter is Alt with it.
struct SequenceCase {
  const char* name;
  std::string bytes;
  Keys caller;
  Keys local;
  std::optional<Keys> telnet = std::nullopt;
  // The next key comes only after a pause: the sequence is cut short there.
  bool pauseAfter = false;
};

std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

const SequenceCase kSequences[] = {
    {"Up", E + "[A", {"ARROW_UP"}, {"ARROW_UP"}},
    {"Down in application mode", E + "OB", {"ARROW_DN"}, {"ARROW_DN"}},
    {"Ctrl-Right", E + "[1;5C", {"ARROW_RT"}, {"ARROW_RT"}},
    {"Left", E + "[D", {"ARROW_LF"}, {"ARROW_LF"}},
    {"Home", E + "[H", {}, {"HOME"}},
    {"End in application mode", E + "OF", {}, {"END"}},
    {"Home of a VT", E + "[1~", {}, {"HOME"}},
    {"Insert", E + "[2~", {}, {"INSERT"}},
    {"Delete", E + "[3~", {}, {"DELETE"}},
    {"PgUp", E + "[5~", {}, {"PAGE_UP"}},
    {"PgDn", E + "[6~", {}, {"PAGE_DN"}},
    {"F1", E + "OP", {}, {}},
    {"F4", E + "OS", {}, {}},
    {"F5", E + "[15~", {}, {}},
    {"F1 of the Linux console", E + "[[A", {}, {}},
    {"terminal report", E + "[?1;2c", {}, {}},
    {"cursor report", E + "[24;80R", {}, {}},
    {"16-byte Up with a modifier", E + "[1;00000000005A", {"ARROW_UP"}, {"ARROW_UP"}},
    {"17-byte Up with a modifier", E + "[1;000000000005A", {}, {}},
    {"20-byte sequence", E + "[5;5;5;5;5;5;5;5;1A", {}, {}},
    {"300-byte colour sequence", E + "[" + Repeat("1;", 149) + "0m", {}, {}},
    {"sequence broken off by Enter", E + "[1\r", {"\r"}, {"\r"}},
    {"Shift-F1 of an old xterm", E + "O1;2P", {}, {}},
    {"ESC before a letter", E + "x", {E, "x"}, {}},
    {"ESC before Up", E + E + "[A", {E, "ARROW_UP"}, {E, "ARROW_UP"}},
    {"lone ESC", E, {E}, {E}, std::nullopt, true},
    {"sequence cut short", E + "[1", {}, {}, std::nullopt, true},
    {"DEL", "\x7f", {"\b"}, {"\b"}},
    {"CR NUL", "\r" + NUL, {"\r"}, {"\r"}},
    {"CR LF", "\r\n", {"\r", "\n"}, {"\r", "\n"}, Keys{"\r"}},
    {"bare LF", "\n", {"\n"}, {"\n"}, Keys{"\r"}},
    // A terminal's replies to a host's queries, and its other controls.
    {"OSC colour reply ended by BEL", E + "]11;rgb:0000/0000/0000\x07", {}, {}},
    {"OSC colour reply ended by ST", E + "]11;rgb:ffff/ffff/ffff" + E + "\\", {}, {}},
    {"DCS version reply", E + "P>|xterm(380)" + E + "\\", {}, {}},
    {"APC reply", E + "_Gi=31;OK" + E + "\\", {}, {}},
    {"PM", E + "^note" + E + "\\", {}, {}},
    {"SOS with BEL in its text", E + "Xa\x07" "b" + E + "\\", {}, {}},
    {"OSC title with UTF-8 text", E + "]lcaf\xc3\xa9" + E + "\\", {}, {}},
    {"300-byte OSC title", E + "]2;" + Repeat("ABCD ", 60) + "\x07", {}, {}},
    {"character set designation", E + "(B", {}, {}},
    {"string terminator alone", E + "\\", {}, {}},
    {"reply cut off by Up", E + "]11;rgb" + E + "[A", {"ARROW_UP"}, {"ARROW_UP"}},
    {"reply cut short", E + "]11;rgb:00", {}, {}, std::nullopt, true},
    {"ESC and ] alone", E + "]", {E, "]"}, {E, "]"}, std::nullopt, true},
};

// How the caller's bytes reach the door: all together, each at the door's
// next look, or each this long after the one before (a network's gaps,
// shorter than the door's wait for the rest of a sequence).
enum class Arrival { kTogether, kByteByByte, kWithGaps };
constexpr double kNetworkGap = 0.12;
constexpr size_t kMaxSpacedBytes = 32;

bool IsName(const std::string& key) { return key.size() > 1; }

std::string Show(const std::string& key) {
  if (key == E) return "ESC";
  if (key == "\r") return "CR";
  if (key == "\n") return "LF";
  if (key == "\b") return "BS";
  if (key == NUL) return "NUL";
  return key;
}
std::string Show(const Keys& keys) {
  std::string all;
  for (const std::string& key : keys) all += (all.empty() ? "" : " ") + Show(key);
  return all;
}
Keys Letters(const std::string& text) {
  Keys keys;
  for (char c : text) keys.push_back(std::string(1, c));
  return keys;
}

// The places that read keys, each with the keys typed before and after the
// sequence, and whether it waits for a key typed later (a lone ESC is only
// a key once the next key is late).
enum class Place { kPrompt, kDayField, kPause, kScreen, kIntro, kFlush, kChat };
struct PlaceCase {
  const char* name;
  Place place;
  std::string before;
  std::string after;
  bool waitsForLaterKeys;
};
const PlaceCase kPlaces[] = {
    {"prompt", Place::kPrompt, "", "Z", true},
    {"digits-only line field", Place::kDayField, "4", "7\r", true},
    {"pause", Place::kPause, "", "ZY", true},
    {"library screen cut short by a key", Place::kScreen, "", "ZY", false},
    {"intro file", Place::kIntro, "", "SY", false},
    {"key flush", Place::kFlush, "", "", false},
    {"chat", Place::kChat, "ab", "Z", true},
};

// Abort keys of the test's screen: the last bytes of the sequences among
// them, so a sequence read as its bytes would cut the screen short.
const char* const kAbortKeys = "ABCDFHMOPRSZ~;1[c";

// What a place does with the keys, as the test sees it.
std::string Expected(const PlaceCase& place, const Keys& sequenceKeys, bool local) {
  Keys stream = Letters(place.before);
  for (const std::string& key : sequenceKeys) stream.push_back(key);
  for (const std::string& key : Letters(place.after)) stream.push_back(key);
  // A pause, a screen and the intro take only the sysop's character keys.
  auto taken = [&](const std::string& key) { return !local || !IsName(key); };
  auto rest = [&](size_t from) { return Keys(stream.begin() + static_cast<std::ptrdiff_t>(from), stream.end()); };
  switch (place.place) {
    case Place::kPrompt:
      return Show(stream);
    case Place::kDayField: {
      std::string line;
      for (const std::string& key : stream) {
        if (key == "\r") break;
        if (key == "\b") {
          if (!line.empty()) line.pop_back();
        } else if (key.size() == 1 && key[0] >= '0' && key[0] <= '9' && line.size() < 2) {
          line += key;
        }
      }
      return line;
    }
    case Place::kPause:
      for (size_t i = 0; i < stream.size(); ++i) {
        if (taken(stream[i])) return "pause ended by " + Show(stream[i]) + "; then " + Show(rest(i + 1));
      }
      return "pause ran out";
    case Place::kScreen:
      for (size_t i = 0; i < stream.size(); ++i) {
        const std::string& key = stream[i];
        if (taken(key) && key.size() == 1 && std::string(kAbortKeys).find(key) != std::string::npos) {
          return "cut short by " + Show(key) + "; then " + Show(rest(i + 1));
        }
      }
      return "shown whole";
    case Place::kIntro:
      for (size_t i = 0; i < stream.size(); ++i) {
        if (taken(stream[i]) && stream[i] == "S") return "stopped; then " + Show(rest(i + 1));
      }
      return "shown whole";
    case Place::kFlush:
      return "then Y";
    case Place::kChat: {
      // The caller's writing area, or the sysop's in local mode, where ESC
      // ends the chat.
      Keys rows(1);
      for (const std::string& key : stream) {
        if (local && key == E) return "ended by the sysop's ESC";
        if (key == "\r") {
          rows.emplace_back();
        } else if (key == "\b") {
          if (!rows.back().empty()) rows.back().pop_back();
        } else if (key.size() == 1 && key[0] >= ' ' && key[0] <= '~') {
          rows.back() += key;
        }
      }
      std::string shown;
      for (const std::string& row : rows) shown += row + "|";
      return shown;
    }
  }
  return "";
}

// The door's world for one case: a fake environment with the caller on
// the link of the kind, or the sysop on a real terminal keyboard decoding
// a pipe in local mode.
class KeyWorld {
 public:
  explicit KeyWorld(LinkKind kind) : kind_(kind) {
    StartTestSession({.remote = kind != LinkKind::kLocal, .minutes = 60});
    env.screen.SetWindow(1, 23);
    Hooks.ExitSequence = [] { throw ExitRan{}; };

    std::string screen;
    for (int row = 1; row <= 20; ++row) screen += Pos(row, 1) + "line " + std::to_string(row);
    env.files.Put("QUINTARA.SLB", BuildTestLibrary({{22, Pos(6, 17) + "chat"}, {23, "TIME UP"}, {30, screen}}));
    env.files.Put("QUINTARA.ANS", Repeat("intro text ", 200) + "\x1a");

    int fds[2] = {-1, -1};
    switch (kind) {
      case LinkKind::kSerial:
        break;
      case LinkKind::kStdio:
        socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
        door_fd_ = fds[0];
        peer_fd_ = fds[1];
        link_ = std::make_unique<platform::StdioLink>(door_fd_, door_fd_);
        break;
      case LinkKind::kTelnet:
        socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
        peer_fd_ = fds[1];
        link_ = std::make_unique<platform::TelnetLink>(fds[0]);
        break;
      case LinkKind::kUtf8Telnet:
        socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
        peer_fd_ = fds[1];
        link_ = std::make_unique<platform::Utf8Link>(std::make_unique<platform::TelnetLink>(fds[0]));
        break;
      case LinkKind::kLocal:
        EXPECT_EQ(pipe(fds), 0);
        keys_in_ = fds[0];
        peer_fd_ = fds[1];
        keyboard_ = std::make_unique<platform::TerminalKeyboard>(keys_in_, 5);
        env.env.keyboard = keyboard_.get();
        break;
    }
    if (link_) env.env.link = link_.get();
    env.waiter.input_waiting = [this] { return InputWaiting(); };
    env.waiter.on_wait = [this](double seconds) { OnWait(seconds); };
  }
  ~KeyWorld() {
    env.env.link = &env.link;
    env.env.keyboard = &env.keyboard;
    link_.reset();
    keyboard_.reset();
    for (int fd : {door_fd_, peer_fd_, keys_in_}) {
      if (fd >= 0) close(fd);
    }
    platform::ResetProgramState();
  }
  KeyWorld(const KeyWorld&) = delete;
  KeyWorld& operator=(const KeyWorld&) = delete;

  bool local() const { return kind_ == LinkKind::kLocal; }

  // What the caller (or the sysop) types, one chunk at each wait of the
  // door from the next one on, or the first chunk now.
  void TypeLater(std::vector<std::string> chunks) {
    chunks_ = std::move(chunks);
    next_chunk_ = 0;
  }
  void TypeNow(std::vector<std::string> chunks) {
    TypeLater(std::move(chunks));
    TypeNextChunk();
  }
  // From the second chunk on, each arrives `seconds` after the one before
  // while the door waits.
  void SpaceChunks(double seconds) { gap_ = gap_left_ = seconds; }
  bool AllTyped() const { return next_chunk_ >= chunks_.size(); }
  void TypeNextChunk() {
    if (!AllTyped()) Type(chunks_[next_chunk_++]);
  }
  // At a wait once everything is typed (the chat's end).
  std::function<void()> when_all_typed;

  void Type(const std::string& bytes) {
    if (bytes.empty()) return;
    if (kind_ == LinkKind::kSerial) {
      env.link.PushIncoming(bytes);
      return;
    }
    ASSERT_EQ(write(peer_fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // The next key the input loop would get, without the flush a new
  // question makes: the caller's, or the sysop's with its cursor keys
  // named. Keys still to be typed come first when none waits.
  std::string NextKey() {
    for (;;) {
      std::string key = local() ? LocalKeyText() : CallerKey();
      if (!key.empty() || AllTyped()) return key;
      TypeNextChunk();
    }
  }
  Keys RemainingKeys() {
    Keys keys;
    for (int i = 0; i < 12; ++i) {
      std::string key = NextKey();
      if (key.empty()) break;
      keys.push_back(key);
    }
    return keys;
  }

  platform::FakeEnv env;

 private:
  bool InputWaiting() {
    if (local()) {
      if (keyboard_->HasBuffered()) return true;
      pollfd p = {keys_in_, POLLIN, 0};
      return poll(&p, 1, 0) > 0;
    }
    return !env.keyboard.Empty() || env.env.link->DataWaiting();
  }
  void OnWait(double seconds) {
    if (!AllTyped()) {
      if (gap_ > 0 && next_chunk_ > 0) {
        // The next chunk is still on its way: the door's wait passes whole,
        // or the chunk arrives within it.
        if (gap_left_ > seconds) {
          gap_left_ -= seconds;
          return;
        }
        env.clock.Advance(gap_left_);
        gap_left_ = gap_;
      }
      TypeNextChunk();
    } else if (when_all_typed) {
      when_all_typed();
    }
  }
  std::string LocalKeyText() {
    std::optional<platform::PcKey> key = LocalKey();
    if (!key) return "";
    if (!key->extended()) return std::string(1, static_cast<char>(key->ch));
    switch (key->scan) {
      case platform::scan::kUp: return "ARROW_UP";
      case platform::scan::kDown: return "ARROW_DN";
      case platform::scan::kLeft: return "ARROW_LF";
      case platform::scan::kRight: return "ARROW_RT";
      case platform::scan::kHome: return "HOME";
      case platform::scan::kEnd: return "END";
      case platform::scan::kPgUp: return "PAGE_UP";
      case platform::scan::kPgDn: return "PAGE_DN";
      case platform::scan::kIns: return "INSERT";
      case platform::scan::kDel: return "DELETE";
      default: return NextKey();  // a function key: no key of the door's
    }
  }

  LinkKind kind_;
  std::unique_ptr<platform::Link> link_;
  std::unique_ptr<platform::TerminalKeyboard> keyboard_;
  int door_fd_ = -1;
  int peer_fd_ = -1;
  int keys_in_ = -1;
  std::vector<std::string> chunks_;
  size_t next_chunk_ = 0;
  double gap_ = 0;
  double gap_left_ = 0;
};

std::string AreaText(const platform::TextScreen& screen, int firstRow) {
  std::string shown;
  for (int row = firstRow; row < firstRow + 4; ++row) {
    std::string text = screen.RowText(row, 20, 42);
    size_t end = text.find_last_not_of(' ');
    text = end == std::string::npos ? "" : text.substr(0, end + 1);
    if (text.empty() && row > firstRow) break;
    shown += text + "|";
  }
  return shown;
}

// Runs the place with the typing set up, and says what it did.
std::string Observed(const PlaceCase& place, KeyWorld& world) {
  switch (place.place) {
    case Place::kPrompt: {
      Keys keys{GetKey(kAnyKey)};
      for (const std::string& key : world.RemainingKeys()) keys.push_back(key);
      return Show(keys);
    }
    case Place::kDayField:
      KeyBrd(22, 67, 15, 0, 2, kDigits, 1);
      return Session.LastKey;
    case Place::kPause: {
      double start = world.env.clock.SecondsSinceMidnight();
      TimeDelay(5, true);
      if (world.env.clock.SecondsSinceMidnight() - start >= 5) return "pause ran out";
      return "pause ended by " + Show(Session.LastKey) + "; then " + Show(world.RemainingKeys());
    }
    case Place::kScreen: {
      Session.AbortKeys = kAbortKeys;
      Session.ScreenAbortable = true;
      Session.LastKey.clear();
      DisplayScreen(30, false);
      Session.ScreenAbortable = false;
      if (world.env.screen.RowText(20, 1, 7) == "line 20") return "shown whole";
      return "cut short by " + Show(Session.LastKey) + "; then " + Show(world.RemainingKeys());
    }
    case Place::kIntro: {
      double start = world.env.clock.SecondsSinceMidnight();
      DisplayAnsAsc();
      if (world.env.clock.SecondsSinceMidnight() - start >= 5) return "shown whole";
      return "stopped; then " + Show(world.RemainingKeys());
    }
    case Place::kFlush:
      FlushKeys();
      world.Type("Y");
      return "then " + Show(world.RemainingKeys());
    case Place::kChat: {
      // The area as it stands once everything is typed: the chat's end
      // puts back what its window covered.
      std::optional<std::string> area;
      world.when_all_typed = [&world, &area] {
        area = AreaText(world.env.screen, world.local() ? 7 : 12);
        if (world.local()) {
          world.Type(E);
        } else {
          world.env.keyboard.PushChar(27);
        }
        world.when_all_typed = nullptr;
      };
      ChatMode();
      return area ? *area : "ended by the sysop's ESC";
    }
  }
  return "";
}

TEST(KeyReading, EveryPlaceTakesEachKeyWholeOnEveryLink) {
  for (const LinkCase& link : kLinks) {
    bool local = link.kind == LinkKind::kLocal;
    bool telnet = link.kind == LinkKind::kTelnet || link.kind == LinkKind::kUtf8Telnet;
    for (const SequenceCase& sequence : kSequences) {
      Keys keys = local ? sequence.local : telnet && sequence.telnet ? *sequence.telnet : sequence.caller;
      bool escape = sequence.bytes.size() > 1 && sequence.bytes[0] == E[0];
      bool cut = sequence.pauseAfter;
      // A byte at a time: each byte of an escape sequence after the first
      // reaches the door while it waits for the rest, at once or after a
      // network's gap. The sysop's terminal keyboard gathers its sequences
      // itself.
      for (Arrival arrival : {Arrival::kTogether, Arrival::kByteByByte, Arrival::kWithGaps}) {
        bool bytewise = arrival != Arrival::kTogether;
        if (bytewise && (local || !escape)) continue;
        // A long one spaced out would outlast the places' own pauses.
        if (arrival == Arrival::kWithGaps && sequence.bytes.size() > kMaxSpacedBytes) continue;
        for (const PlaceCase& place : kPlaces) {
          if (cut && !place.waitsForLaterKeys) continue;
          SCOPED_TRACE(std::string(link.name) + ", " + sequence.name +
                       (arrival == Arrival::kByteByByte ? " byte by byte"
                        : arrival == Arrival::kWithGaps ? " with gaps"
                                                        : "") +
                       ", " + place.name);
          KeyWorld world(link.kind);
          if (arrival == Arrival::kWithGaps) world.SpaceChunks(kNetworkGap);
          std::vector<std::string> chunks;
          if (cut) {
            // The next key comes after a pause long enough to end the
            // sequence where it stands.
            chunks = {place.before + sequence.bytes, "", place.after};
          } else if (bytewise) {
            chunks = {place.before + sequence.bytes.substr(0, 1)};
            for (size_t i = 1; i < sequence.bytes.size(); ++i) {
              // A UTF-8 character's bytes travel together: a half of one is
              // nothing the door can look at.
              bool continuation = (static_cast<unsigned char>(sequence.bytes[i]) & 0xC0) == 0x80;
              if (continuation) {
                chunks.back() += sequence.bytes[i];
              } else {
                chunks.push_back(sequence.bytes.substr(i, 1));
              }
            }
            chunks.back() += place.after;
          } else {
            chunks = {place.before + sequence.bytes + place.after};
          }
          // A question and a pause first drop the keys typed before them.
          bool askedFirst = place.place == Place::kPrompt || place.place == Place::kDayField ||
                            place.place == Place::kPause;
          if (askedFirst) {
            world.TypeLater(chunks);
          } else {
            world.TypeNow(chunks);
          }
          std::string observed;
          try {
            RunVisit([&] { observed = Observed(place, world); });
          } catch (const ExitRan&) {
            observed = "the visit ended waiting for a key";
          }
          EXPECT_EQ(observed, Expected(place, keys, local));
        }
      }
    }
  }
}

// The pause and the key flush, in the fixture of the input tests.
using door_test::InputTest;

TEST_F(InputTest, TimeDelay) {
  // Across midnight.
  env.clock.Set("06-30-2026", 86398);
  TimeDelay(5, true);
  EXPECT_EQ(env.clock.Date(), "07-01-2026");
  EXPECT_NEAR(env.clock.SecondsSinceMidnight(), 3.0, 1e-9);

  // A key ends it early; keys already waiting were flushed first.
  env.link.PushIncoming("old");
  int base = env.waiter.waits;
  env.waiter.on_wait = [&](double) {
    if (env.waiter.waits == base + 3) env.link.PushIncoming("K");
  };
  double start = env.clock.SecondsSinceMidnight();
  TimeDelay(10, true);
  EXPECT_EQ(Session.LastKey, "K");
  EXPECT_NEAR(env.clock.SecondsSinceMidnight() - start, 2.0, 1e-9);

  Local();
  TimeDelay(0.25, false);
  EXPECT_EQ(Session.CurrentProc, "TimeDelay");
}

TEST_F(InputTest, PauseWithoutKeyAbortKeepsTypedKeys) {
  env.link.PushIncoming("ab");
  env.keyboard.PushChar('L');
  double start = env.clock.SecondsSinceMidnight();
  TimeDelay(1, false);
  EXPECT_NEAR(env.clock.SecondsSinceMidnight() - start, 1.0, 1e-9);
  EXPECT_EQ(SerialPort(), "a");
  EXPECT_EQ(SerialPort(), "b");
  EXPECT_EQ(SerialPort(), "");
  std::optional<platform::PcKey> key = LocalKey();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->ch, 'L');
}

TEST_F(InputTest, FlushKeysEmptiesBothSides) {
  env.link.PushIncoming("abc");
  env.keyboard.PushText("xyz");
  Session.LastKey = "q";
  FlushKeys();
  EXPECT_EQ(Session.LastKey, "");
  EXPECT_TRUE(env.link.IncomingEmpty());
  EXPECT_TRUE(env.keyboard.Empty());
}


// A caller who has gone is news to every wait, like a key: each way the
// door waits returns at once when the line is gone and the loss not yet
// acted on, so the loop around it ends the visit now instead of at the
// wait's deadline; the half of a key's sequence the caller sent before
// hanging up included. Once the loss is acted on, waits sleep again.
TEST(WaitsOnAGoneLine, EveryWaitReturnsAtOnceForALossNotYetActedOn) {
  struct Case {
    const char* name;
    const char* sent;  // the last the caller sent before hanging up
    std::function<void()> wait;
    bool endsTheVisit;
  } cases[] = {
      {"a key wait", "", [] { WaitForKey(1.0); }, false},
      {"a pause keeping keys", "", [] { PauseKeepingKeys(1.0); }, false},
      {"a pause", "", [] { TimeDelay(5, false); }, true},
      {"a pause a key ends", "", [] { TimeDelay(5, true); }, true},
      {"a key", "", [] { GetKey(kAnyKey); }, true},
      // What a key's wait does when the caller hangs up halfway through a
      // sequence: the rest is given up, then the wait for the next key.
      {"a key cut by the hang-up, then the key wait", "\x1b[1;",
       [] {
         EXPECT_EQ(CallerKey(), "");
         WaitForKey(1.0);
       },
       false},
      {"a string cut by the hang-up, then the key wait", "\x1b]0;ti",
       [] {
         EXPECT_EQ(CallerKey(), "");
         WaitForKey(1.0);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::FakeEnv env;
    env.clock.Set("06-15-2026", 12 * 3600.0);
    StartTestSession({.remote = true, .minutes = 60});
    env.link.PushIncoming(c.sent);
    env.link.DropCarrier();
    platform::Stopwatch waited(env.clock);
    bool ended = false;
    try {
      c.wait();
    } catch (const VisitEnd& end) {
      ended = true;
      EXPECT_EQ(end.reason, ExitReason::kCarrierDropped);
    }
    EXPECT_EQ(ended, c.endsTheVisit);
    EXPECT_LT(waited.Elapsed(), 0.01);
    // Acted on: the rest of the visit waits its time.
    EXPECT_TRUE(NoticeCarrierLoss());
    platform::Stopwatch after(env.clock);
    WaitForKey(1.0);
    EXPECT_NEAR(after.Elapsed(), 1.0, 0.01);
    platform::ResetProgramState();
  }
}
}  // namespace
