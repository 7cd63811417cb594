// Little-endian field encoding for the fixed-record files, field by field.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {

inline void PutInt16(std::string& out, size_t off, int16_t v) {
  auto u = static_cast<uint16_t>(v);
  out[off] = static_cast<char>(u & 0xff);
  out[off + 1] = static_cast<char>(u >> 8);
}
inline void PutInt32(std::string& out, size_t off, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out[off + i] = static_cast<char>((u >> (8 * i)) & 0xff);
}
inline void PutUint32(std::string& out, size_t off, uint32_t u) {
  for (int i = 0; i < 4; ++i) out[off + i] = static_cast<char>((u >> (8 * i)) & 0xff);
}
inline void PutInt64(std::string& out, size_t off, int64_t v) {
  auto u = static_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) out[off + i] = static_cast<char>((u >> (8 * i)) & 0xff);
}
inline int16_t GetInt16(std::string_view in, size_t off) {
  uint16_t u = static_cast<uint8_t>(in[off]) | (static_cast<uint16_t>(static_cast<uint8_t>(in[off + 1])) << 8);
  return static_cast<int16_t>(u);
}
inline uint32_t GetUint32(std::string_view in, size_t off) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(in[off + i])) << (8 * i);
  return u;
}
inline int32_t GetInt32(std::string_view in, size_t off) { return static_cast<int32_t>(GetUint32(in, off)); }
inline int64_t GetInt64(std::string_view in, size_t off) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(static_cast<uint8_t>(in[off + i])) << (8 * i);
  return static_cast<int64_t>(u);
}
// A blank-padded text field: cut to width, padded with blanks.
inline void PutText(std::string& out, size_t off, size_t width, std::string_view text) {
  for (size_t i = 0; i < width; ++i) out[off + i] = i < text.size() ? text[i] : ' ';
}
// Control characters (below 32 and 127) become blanks: a text that comes
// from outside the program (a league file, a drop file, the configuration,
// the environment) never carries a control code to a screen, a bulletin or
// the log. Every such text passes through here where it is read.
inline std::string BlankControls(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) c = ' ';
  }
  return out;
}
// A blank-padded text field as read from a file, its control codes blanked.
inline std::string GetText(std::string_view in, size_t off, size_t width) {
  return BlankControls(in.substr(off, width));
}
// Truth values on disk: -1 true, 0 false; any non-zero reads as true.
inline void PutFlag(std::string& out, size_t off, bool v) { PutInt16(out, off, v ? -1 : 0); }
inline bool GetFlag(std::string_view in, size_t off) { return GetInt16(in, off) != 0; }

}  // namespace platform
