#include "league/league_state.h"

#include "platform/files.h"

LeagueState League;

void ResetLeagueState() { League = LeagueState{}; }
