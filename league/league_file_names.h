// The names of the league's files under the session's game file name
// (Session.GameFileName; "QUINTARA" before the game has set one). Each is
// built by the function of its format's header (formats/file_names.h).
#pragma once

#include <string>

#include "formats/champ_file.h"
#include "formats/file_names.h"
#include "formats/hands_record.h"
#include "formats/online_file.h"
#include "formats/player_file.h"
#include "formats/summary_file.h"

// The player file (".DAT") and, while a month's close is under way, the
// closing players (the player file renamed, ".CLP") and the mark naming the
// month being closed (".CLM").
std::string PlayerFileName();
std::string ClosingPlayersFileName();
std::string ClosingMarkFileName();
// The first-run mark (".TMP"), while one node creates the league.
std::string FirstRunMarkFileName();
std::string ChampFileName();
std::string HandsFileName();
std::string OnlineFileName();
std::string SummaryFileName();
