// The door's side of the league across BBSes (net/): the month's hands
// from the network, this board's score sheet at each roll-over and month
// close, and the network standings. Without QUINTARA.NET none of it does
// anything. A QUINTARA.NET that does not read, or a network file that
// fails, never stops a visit: the sysop finds a note in QUINTARA.ERR
// naming the cause, and the visit plays on without the network.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// True when the game directory has a valid QUINTARA.NET: the standings
// menus offer the network standings.
bool NetworkConfigured();

// The network's hands for the visit's month, when the network has them
// (the hub's own, a member's once arrived and whole); nothing otherwise,
// and nothing without a network.
std::optional<std::string> NetworkMonthHands();
// Records where the visit's month got its hands (`hands`, the month's whole
// file): the network's, or hands of this board's own that keep its scores
// out of the network table. Nothing without a network.
void MarkNetworkMonth(bool network, std::string_view hands);

// This board's score sheet for the month a champions record's
// LastMonthDate names, made of `records` (player records, read only when
// a network is configured), to the hub or kept for the hub's merge.
void SendNetworkSheet(const std::string& monthDate, const std::function<std::string()>& records);
