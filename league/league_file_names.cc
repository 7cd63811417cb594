#include "league/league_file_names.h"

#include "door/door_session.h"

namespace {

std::string_view Game() { return Session.GameFileName.empty() ? kGameFileName : std::string_view(Session.GameFileName); }

}  // namespace

std::string PlayerFileName() { return PlayerFileName(Game()); }
std::string ClosingPlayersFileName() { return ClosingPlayersFileName(Game()); }
std::string ClosingMarkFileName() { return ClosingMarkFileName(Game()); }
std::string FirstRunMarkFileName() { return FirstRunMarkFileName(Game()); }
std::string ChampFileName() { return ChampFileName(Game()); }
std::string HandsFileName() { return HandsFileName(Game()); }
std::string OnlineFileName() { return OnlineFileName(Game()); }
std::string SummaryFileName() { return SummaryFileName(Game()); }
