#include "door/command_line.h"

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "formats/text.h"
#include "formats/node_table.h"

namespace {

// The pieces of the command line between blanks, as written.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    size_t start = text.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    size_t end = text.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = text.size();
    words.emplace_back(text.substr(start, end - start));
    at = end;
  }
  return words;
}

// The descriptor of a "SOCKET=n" word: n in digits only, -1 for anything
// else.
int SocketNumber(const std::string& word) {
  static const std::string kPrefix = "SOCKET=";
  if (word.compare(0, kPrefix.size(), kPrefix) != 0 || word.size() == kPrefix.size()) return -1;
  long value = 0;
  for (size_t i = kPrefix.size(); i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return -1;
    value = value * 10 + (word[i] - '0');
    if (value > 1000000) return -1;
  }
  return static_cast<int>(value);
}

// The number of a "NODE=n" word: n in digits only, from 1 to 250; 0 for
// anything else.
int NodeNumberOf(const std::string& word, size_t prefix) {
  if (word.size() == prefix) return 0;
  int value = 0;
  for (size_t i = prefix; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return 0;
    value = value * 10 + (word[i] - '0');
    if (value > 1000) return 0;
  }
  return IsTableNode(value) ? value : 0;
}

void TakeNodeWord(const std::string& word, CommandWords& c) {
  static const std::string kPrefix = "NODE=";
  int node = NodeNumberOf(word, kPrefix.size());
  if (node == 0 || (c.Node != 0 && node != c.Node)) {
    if (c.BadNode.empty()) c.BadNode = word;
    return;
  }
  c.Node = node;
}

void TakeDropWord(const std::string& piece, CommandWords& c) {
  std::string path = piece.substr(5);
  if (path.empty() || (!c.Drop.empty() && path != c.Drop)) {
    if (c.BadDrop.empty()) c.BadDrop = piece;
    return;
  }
  c.Drop = path;
}

// The words that stand alone or run together with others, and what each
// sets.
struct FlagWord {
  std::string_view word;
  bool CommandWords::*flag;
};
constexpr FlagWord kFlagWords[] = {
    {"SETUP", &CommandWords::Setup}, {"EDIT", &CommandWords::Edit},   {"LOCAL", &CommandWords::Local},
    {"FOSSIL", &CommandWords::Fossil}, {"SPLIT", &CommandWords::Split}, {"ALIAS", &CommandWords::Alias},
    {"UTF8", &CommandWords::Utf8},   {"RAW", &CommandWords::Raw},
};

// Sets the words `piece` is made of, when it is made of them and nothing
// else; a piece with anything else in it sets none. `last[i]` is the word
// that ends a reading of piece[0..i) as words, -1 when there is none.
bool TakeFlagWords(const std::string& piece, CommandWords& c) {
  const size_t n = piece.size();
  if (n == 0) return false;
  std::vector<int> last(n + 1, -1);
  for (size_t at = 0; at < n; ++at) {
    if (at > 0 && last[at] < 0) continue;
    for (size_t w = 0; w < std::size(kFlagWords); ++w) {
      std::string_view word = kFlagWords[w].word;
      if (piece.compare(at, word.size(), word) == 0) last[at + word.size()] = static_cast<int>(w);
    }
  }
  if (last[n] < 0) return false;
  for (size_t end = n; end > 0;) {
    const FlagWord& word = kFlagWords[static_cast<size_t>(last[end])];
    c.*word.flag = true;
    end -= word.word.size();
  }
  return true;
}

}  // namespace

CommandWords ParseCommandLine(std::string_view commandLine) {
  CommandWords c;
  std::vector<std::string> words = Words(commandLine);
  c.Help = words.size() == 1 && words[0] == "?";
  for (const std::string& piece : words) {
    const std::string word = Upper(piece);
    if (TakeFlagWords(word, c)) continue;
    if (word.compare(0, 5, "NODE=") == 0) TakeNodeWord(word, c);
    else if (word.compare(0, 5, "DROP=") == 0) TakeDropWord(piece, c);
    else if (int socket = SocketNumber(word); socket >= 0) c.Socket = socket;
  }
  return c;
}
