// Tests: the DOOR.SYS a BBS writes for the door, and CR LF texts.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// Lines joined with CR LF, each ended, as BBS packages write text files.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// What a DOOR.SYS says of its caller: the lines the door reads.
struct DoorSysCaller {
  std::string name = "Wanda Tester";  // line 10
  int minutes = 45;                   // line 19, the time left
  std::string graphics = "GR";        // line 20: "GR" colour, "NG" the caller's choice
  std::string port = "COM1:";         // line 1: "COM0:" is a local session
  std::string speed = "38400";        // line 2
  std::string alias = "";             // line 36
};

// The 52 lines of a DOOR.SYS as a BBS writes them for `caller` (on node
// 1, a caller from Nowhere Town), then the lines of `set` (numbered from 1)
// in place of theirs, past the end too.
inline std::vector<std::string> DoorSysLines(const DoorSysCaller& caller = {},
                                             const std::map<size_t, std::string>& set = {}) {
  std::vector<std::string> lines = {
      // 1 to 10: the line, the node, the caller.
      caller.port, caller.speed, "8", "1", "Y", "Y", "Y", "Y", "Y", caller.name,
      // 11 to 20: where from, the phones, password, security, calls, the
      // last call, the time left in seconds and minutes, graphics.
      "Nowhere Town", "555-0100", "555-0101", "SECRET", "30", "12", "06/01/26", std::to_string(caller.minutes * 60),
      std::to_string(caller.minutes), caller.graphics,
      // 21 to 52: the page length, the caller's account, the BBS's paths,
      // the sysop, the alias, the call's times and tallies.
      "23", "N", "1", "1", "12/31/99", "7", "Z", "0", "0", "0", "9999", "01/01/70", "C:\\BBS\\", "C:\\BBS\\GEN\\",
      "Orla Fenwick", caller.alias, "00:00", "Y", "N", "Y", "7", "0", "06/01/26", "12:00", "11:00", "9999", "0", "0",
      "0", "", "0", "0"};
  for (const auto& [n, text] : set) {
    if (n > lines.size()) lines.resize(n);
    lines[n - 1] = text;
  }
  return lines;
}

// The same as the file's bytes.
inline std::string DoorSysText(const DoorSysCaller& caller = {}, const std::map<size_t, std::string>& set = {}) {
  return CrLfLines(DoorSysLines(caller, set));
}
