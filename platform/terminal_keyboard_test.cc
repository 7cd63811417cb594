#include "platform/terminal_keyboard.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace platform {
namespace {

class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe(fds_), 0); }
  ~Pipe() {
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  int read_end() const { return fds_[0]; }
  void Send(const std::string& bytes) { ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void CloseWriter() {
    close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2];
};

PcKey Ch(uint8_t c) { return PcKey{c, 0}; }
PcKey Ex(uint8_t s) { return PcKey{0, s}; }

std::vector<PcKey> Keys(TerminalKeyboard& kb) {
  std::vector<PcKey> keys;
  while (auto key = kb.Poll()) keys.push_back(*key);
  return keys;
}

std::string Show(const std::vector<PcKey>& keys) {
  std::string s;
  for (PcKey k : keys) s += "(" + std::to_string(k.ch) + "," + std::to_string(k.scan) + ")";
  return s;
}

TEST(TerminalKeyboardTest, DecodesBytesAndSequences) {
  struct Case {
    std::string bytes;
    std::vector<PcKey> keys;
  } cases[] = {
      {"aZ9 ~", {Ch('a'), Ch('Z'), Ch('9'), Ch(' '), Ch('~')}},
      {"\r", {Ch(13)}},
      {"\x7f\b", {Ch(8), Ch(8)}},
      {"\t\x03\x1a", {Ch(9), Ch(3), Ch(26)}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {Ex(scan::kUp), Ex(scan::kDown), Ex(scan::kRight), Ex(scan::kLeft)}},
      {"\x1bOA\x1bOD", {Ex(scan::kUp), Ex(scan::kLeft)}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF", {Ex(scan::kHome), Ex(scan::kEnd), Ex(scan::kHome), Ex(scan::kEnd)}},
      {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {Ex(scan::kHome), Ex(scan::kEnd), Ex(scan::kHome), Ex(scan::kEnd)}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {Ex(scan::kIns), Ex(scan::kDel), Ex(scan::kPgUp), Ex(scan::kPgDn)}},
      {"\x1bOP\x1bOQ\x1b[11~\x1b[12~", {Ex(scan::kF1), Ex(scan::kF2), Ex(scan::kF1), Ex(scan::kF2)}},
      {"\x1b[18~\x1b[21~\x1b[[A\x1b[[B", {Ex(scan::kF7), Ex(scan::kF10), Ex(scan::kF1), Ex(scan::kF2)}},
      {"\x1b[1;5A\x1b[3;2~", {Ex(scan::kUp), Ex(scan::kDel)}},  // modifiers ignored
      {"\x1bk\x1b" "C\x1br\x1bZ\x1b" "1", {Ex(scan::kAltK), Ex(scan::kAltC), Ex(scan::kAltR), Ex(44), Ex(120)}},
      {"\x1bOM", {Ch(13)}},                                        // keypad Enter
      {"\x1b[99~x\x1b[?1;2cy\x1b[200~z", {Ch('x'), Ch('y'), Ch('z')}},  // unknown sequences dropped
      {"\x1b[Zq", {Ex(15), Ch('q')}},  // Shift-Tab
      {"caf\xc3\xa9 \xe2\x95\x94", {Ch('c'), Ch('a'), Ch('f'), Ch(0x82), Ch(' '), Ch(0xC9)}},
      {"\xe2\x82\xac!\xff?", {Ch('!'), Ch('?')}},  // no CP437 form, invalid byte
      {"\x1b\x1b[A", {Ch(27), Ex(scan::kUp)}},
      {"\x1b\t", {Ch(27), Ch(9)}},
      // The terminal's replies and controls give no key, their UTF-8 text
      // and the UTF-8 form of the string terminator included.
      {"\x1b]11;rgb:0000/0000/0000\x07x", {Ch('x')}},
      {"\x1bP>|xterm(380)\x1b\\y", {Ch('y')}},
      {"\x1b]lcaf\xc3\xa9\x1b\\\xc3\xa9", {Ch(0x82)}},
      {"\x1b]0;\xc3\x9c\xc2\x9cz", {Ch('z')}},
      {"\x1b(B\x1b#8w", {Ch('w')}},
      {"\x1b\xc3\xa9", {Ch(27), Ch(0x82)}},
  };
  for (const Case& c : cases) {
    Pipe p;
    TerminalKeyboard kb(p.read_end(), 5);
    p.Send(c.bytes);
    EXPECT_EQ(Show(Keys(kb)), Show(c.keys)) << c.bytes;
  }
}

TEST(TerminalKeyboardTest, LoneEscapeAfterThePause) {
  Pipe p;
  TerminalKeyboard kb(p.read_end(), 5);
  p.Send("\x1b");
  EXPECT_EQ(kb.Poll(), Ch(27));
  EXPECT_EQ(kb.Poll(), std::nullopt);
  // A cut-off sequence is dropped after the pause.
  p.Send("\x1b[1");
  EXPECT_EQ(kb.Poll(), std::nullopt);
  p.Send("x");
  EXPECT_EQ(kb.Poll(), Ch('x'));
}

TEST(TerminalKeyboardTest, SequenceSplitAcrossReadsIsJoinedWithinThePause) {
  // The writer is another process that sends the second half a moment later.
  Pipe p;
  TerminalKeyboard kb(p.read_end(), 2000);
  p.Send("\x1b[2");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    poll(nullptr, 0, 30);
    p.Send("1~");
    _exit(0);
  }
  EXPECT_EQ(kb.Poll(), Ex(scan::kF10));
  waitpid(pid, nullptr, 0);
}

TEST(TerminalKeyboardTest, BufferedKeysAndEndOfInput) {
  Pipe p;
  TerminalKeyboard kb(p.read_end(), 5);
  EXPECT_FALSE(kb.HasBuffered());
  EXPECT_EQ(kb.Poll(), std::nullopt);
  p.Send("ab");
  EXPECT_EQ(kb.Poll(), Ch('a'));
  EXPECT_TRUE(kb.HasBuffered());  // b was read with a
  EXPECT_EQ(kb.Poll(), Ch('b'));
  EXPECT_FALSE(kb.HasBuffered());
  EXPECT_EQ(kb.Fd(), p.read_end());
  p.CloseWriter();
  EXPECT_EQ(kb.Poll(), std::nullopt);
  EXPECT_EQ(kb.Fd(), -1);  // nothing to wait on any more
  EXPECT_EQ(kb.Poll(), std::nullopt);
}

}  // namespace
}  // namespace platform
