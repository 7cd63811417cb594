// The end of a start-up that cannot go on: every way start-up fails ends
// here, so that whoever can read why does.
#pragma once

#include <string>
#include <vector>

// What a failed start-up shows and reports.
struct StartUpFailure {
  // The run-time error of the failure report; 0 for the door's own
  // refusal (reported as 255).
  int number = 0;
  // The numbered screen of the failure (of the screen library), 0 for none.
  int screen = 0;
  // Plain lines shown from row 1 in place of a screen (the screen library's
  // own problem, the failure report's message).
  std::vector<std::string> lines;
  // What is wrong, naming the file or the word: the failure report's third
  // line, and the sentence at the foot of the screen unless `lines` say it
  // already.
  std::string cause;
};

// The rows the sentence may take at the foot of both screens (rows 22 and
// 23); the numbered screens of start-up failures end above them.
constexpr int kFailureSentenceRows = 2;
// Seconds the caller is given to read the failure before the door ends
// (a key ends it sooner), and the most the door waits for what it sent to
// leave the link first.
constexpr double kFailureReadSeconds = 10;
constexpr double kFailureDrainSeconds = 5;

// The sentence of a failure, as the rows it takes (at most
// kFailureSentenceRows of at most 79 characters): "<GameTitle> could not
// start: <cause>.", broken at blanks, cut with "..." when too long.
std::vector<std::string> FailureSentenceRows(const std::string& cause);

// Ends the program on a failed start-up, in this order: the caller's link
// opened where what is known of the session names it and it is not open
// yet (OpenLinkNamedForCaller); the keys typed so far dropped; both screens
// cleared, the screen (or the lines) and below them the sentence drawn;
// the failure report and the log written (once a run; the exit status
// becomes 1); then, when a caller's link is open, the output drained and
// the caller given kFailureReadSeconds to read it (ReadingPause). A caller
// who hangs up meanwhile ends it at once, the failure reported, never
// through the visit's exit sequence: there is no visit yet.
[[noreturn]] void EndStartUp(const StartUpFailure& failure);

// Start-up: ends the visit when the screen library cannot be used. The
// library cannot show its own screen, so its problem goes as plain lines to
// the caller and the console, then to the failure report and the log.
void RequireScreenLibrary();
