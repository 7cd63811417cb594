// The door's files are named after the game: the game file name and an
// extension ("QUINTARA" and ".DAT" make "QUINTARA.DAT"). Each file format's
// header gives the extension of its file and the function that names it;
// this one gives the game file name every program of the door uses, and the
// names of the files that have no format of their own (plain text files and
// marks).
#pragma once

#include <string>
#include <string_view>

// The game file name of the door, zv_setup, zv_edit and zv_net.
constexpr std::string_view kGameFileName = "QUINTARA";

// `game` followed by `extension` (which starts with its dot).
std::string GameFile(std::string_view game, std::string_view extension);

// The visit log, one line a visit when the sysop asks for it.
constexpr std::string_view kLogExtension = ".LOG";
std::string LogFileName(std::string_view game);
// The failure reports and notes for the sysop.
constexpr std::string_view kReportExtension = ".ERR";
std::string ReportFileName(std::string_view game);
// The intro shown to a caller in colour (ANSI) and without (plain ASCII).
constexpr std::string_view kAnsiIntroExtension = ".ANS";
std::string AnsiIntroFileName(std::string_view game);
constexpr std::string_view kAsciiIntroExtension = ".ASC";
std::string AsciiIntroFileName(std::string_view game);
// The closing mark: the month being closed, while its close is under way.
constexpr std::string_view kClosingMarkExtension = ".CLM";
std::string ClosingMarkFileName(std::string_view game);
// The first-run mark: a league being created by one node.
constexpr std::string_view kFirstRunMarkExtension = ".TMP";
std::string FirstRunMarkFileName(std::string_view game);
