// The month's hands file (QUINTARA.HND) as the roll-over writes it: the
// network's hands when a network of boards has them for the month, a fresh
// shuffle of this board's own otherwise, shown to the caller as it goes.
// Every node deals from it (game/hands_file.h).
#pragma once

#include <random>
#include <string>

// Rewrites the hands file for the current month, with the network's hands
// when they are here (league_network.h) or fresh ones, showing its progress
// on the screen.
void ShuffleMonth();
// The same with a given generator (tests and the benchmark).
void ShuffleMonthWith(std::mt19937& rng);
