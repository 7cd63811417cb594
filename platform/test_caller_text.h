// Tests: the text a caller was sent, without its ANSI sequences (ESC [ up
// to the final letter); a lone ESC is dropped.
#pragma once

#include <string>

namespace platform {

inline std::string CallerText(const std::string& sent) {
  std::string out;
  for (size_t i = 0; i < sent.size(); ++i) {
    if (sent[i] != '\x1b') {
      out += sent[i];
      continue;
    }
    if (i + 1 < sent.size() && sent[i + 1] == '[') {
      i += 2;
      while (i < sent.size() && !((sent[i] >= 'A' && sent[i] <= 'Z') || (sent[i] >= 'a' && sent[i] <= 'z'))) ++i;
    }
  }
  return out;
}

}  // namespace platform
