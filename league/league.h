// The league's operations: player, champions and summary files, the day and
// month roll-over, standings, the exit sequence and bulletins, who is
// online, and make-up days.
#pragma once

#include "league/league_state.h"

// Player data file.
void FindPlayer();
void OpenPlayerDay();
void SavePlayer();
void UpdateChamps();
// The day's hands are used up: HandsPlayed has reached HandsAllowed (or the
// day's 10 hands, for a record whose counts play never produces). Days
// outside 1 to 31 count as used up.
bool HandsUsedUp(const PlayerRec& player, int day);

// Day and month roll-over.
void DailyMaintenance();
// The month (a LastMonthDate) the closing mark names; "" when there is
// none or it does not hold one.
std::string ClosingMonth();

// Standings screens. ShowScoreCard returns true when the card was shown
// (the menu is redrawn), false when the day entered was invalid.
void ShowChampions();
bool ShowScoreCard();
void ShowMonthlyChamps();
void ShowMonthlySummary();
// The network standings (QUINTARA.NST) with last month's network and local
// champions; a line saying they have not arrived when there are none.
void ShowNetworkStandings();

// Exit sequence (reads Session.ExitReason; never returns) and bulletins.
[[noreturn]] void ExitSequence();
// Rewrites both bulletin files; reads the champions record again into
// `champs`.
void WriteBulletin(const PlayerRec& player, ChampRec& champs);

// Who is online.
void OnLineCreate(PlayerRec& player, OnlineRec& slot);
void OnLineLogIn(PlayerRec& player, OnlineRec& slot);
void OnLineUpDate(PlayerRec& player, OnlineRec& slot);
void OnLineLogOut(PlayerRec& player, OnlineRec& slot);
void OnLineDisplay(OnlineRec& slot);

// Make-up days. CheckPlayOptions returns 1 (missed days) or 2 (play ahead),
// or ends the visit. ShowMakeUpDays returns the chosen day, 0 when none.
int CheckPlayOptions();
int ShowMakeUpDays(bool aheadAllowed, int extraDays, int today, PlayerRec& player);
// The weekday of the 1st of a month, 0 for Sunday to 6 for Saturday.
int FirstWeekday(int month, int year);
