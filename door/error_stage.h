// The start-up step in progress, which tells the error handler what a
// failure means: the screen that explains it and the words of the report.
#pragma once

#include <cstdint>
#include <iosfwd>

enum class ErrorStage : int16_t {
  kNone = 0,              // no start-up step: a failure is the failure report
  kCommandLine = 1,       // the command line (its help is no failure)
  kConfiguration = 2,     // reading the configuration file
  kDropFileMissing = 3,   // looking for the drop file
  kDropFileUnusable = 4,  // reading the drop file
  kTimeAndLink = 8,       // from the time setting to the end of start-up
  kUnknownDropFile = 10,  // the configuration names no known drop file
};

// The screen of the library that explains a failure at `stage`; 0 for
// kNone and for a code that names no stage.
int StageScreen(ErrorStage stage);

// What the stage was doing, for the failure report: "Drop File Missing";
// "Start-Up" for a code that names no stage.
const char* StageText(ErrorStage stage);

// The stage's code, as the failure report writes it.
std::ostream& operator<<(std::ostream& out, ErrorStage stage);
