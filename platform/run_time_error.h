// Failures of file and device operations, numbered as the door reports them.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Run-time error numbers shown in the failure report.
enum ErrorNumber : int {
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kSharingRefused = 70,
  kAccessDenied = 75,
  kPathNotFound = 76,
  kRaisedByDoor = 255,
};

class RunTimeError : public std::runtime_error {
 public:
  explicit RunTimeError(int number, const std::string& what = "")
      : std::runtime_error(what.empty() ? "run-time error " + std::to_string(number) : what),
        number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// Thrown to end the program in an orderly way; main() catches it, closes
// everything, restores the terminal and returns the status.
struct ProgramExit {
  int status = 0;
};

}  // namespace platform
