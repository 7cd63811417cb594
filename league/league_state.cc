#include "league/league_state.h"

#include "platform/files.h"
#include "platform/program_state.h"

LeagueState League;

namespace {
const platform::StateReset kResetLeague([] { League = LeagueState{}; });
}  // namespace
