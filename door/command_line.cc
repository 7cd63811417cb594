#include "door/command_line.h"

#include <string>
#include <vector>

#include "door/utilities.h"
#include "formats/node_table.h"

namespace {

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    size_t start = text.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    size_t end = text.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = text.size();
    words.push_back(Upper(text.substr(start, end - start)));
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

}  // namespace

CommandWords ParseCommandLine(std::string_view commandLine) {
  CommandWords c;
  std::vector<std::string> words = Words(commandLine);
  c.Help = words.size() == 1 && words[0] == "?";
  for (const std::string& word : words) {
    if (word == "SETUP") c.Setup = true;
    else if (word == "EDIT") c.Edit = true;
    else if (word == "LOCAL") c.Local = true;
    else if (word == "FOSSIL") c.Fossil = true;
    else if (word == "SPLIT") c.Split = true;
    else if (word == "ALIAS") c.Alias = true;
    else if (word == "UTF8") c.Utf8 = true;
    else if (word == "RAW") c.Raw = true;
    else if (word.compare(0, 5, "NODE=") == 0) TakeNodeWord(word, c);
    else if (int socket = SocketNumber(word); socket >= 0) c.Socket = socket;
  }
  return c;
}
