// A visit in progress for tests and benchmarks: a freshly started program
// whose session has got past StartUp, the time left already shown, so that
// what the test does next runs as it does in the middle of a visit.
#pragma once

#include <cstdint>
#include <string>

#include "door/door_session.h"
#include "door/time_budget.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/program_state.h"

struct TestSession {
  // A caller on the link (the port open); false: the sysop plays in local
  // mode.
  bool remote = true;
  // The time left, from the clock's present second.
  int minutes = 60;
  std::string user = {};  // the caller's name
  std::string node = {};  // the node number
  bool multiNode = false;
  // Colour reported (ColorMode 1); false leaves it unreported (0).
  bool color = true;
  // The visit keeps the day it started on when the clock passes midnight,
  // as SetTimes makes it; otherwise its day follows the clock's date.
  bool keepsStartDay = false;
};

// The visit's time from the installed clock's present second: `seconds`
// left, already shown (so that the first update draws nothing).
inline void SetTestTimeLeft(int seconds) {
  DoorSession& s = Session;
  StartSessionClock();
  s.StartTime = SessionSecond();
  s.SecondsLeft = seconds;
  s.EndTime = s.StartTime + s.SecondsLeft;
  s.MinutesLeft = static_cast<int16_t>(seconds / 60);
  s.LastShownMinutes = s.MinutesLeft;
}

// Resets the program's whole state (platform::ResetProgramState), then
// starts the visit at the installed clock's present second. The clock must
// be set first.
inline void StartTestSession(const TestSession& visit) {
  platform::ResetProgramState();
  DoorSession& s = Session;
  s.GameFileName = "QUINTARA";
  s.GameTitle = "Quintarra";
  s.ColorMode = visit.color ? 1 : 0;
  s.LocalMode = !visit.remote;
  s.PortOpen = visit.remote;
  s.SessionStage = 2;
  s.UserName = visit.user;
  s.NodeNumber = visit.node;
  s.MultiNodeOn = visit.multiNode;
  s.LocalErase = "\x1d \x1d";
  s.RemoteErase = "\b \b";
  if (visit.keepsStartDay) s.StartDate = platform::env().clock->Date();
  SetTestTimeLeft(visit.minutes * 60);
}
