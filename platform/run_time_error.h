// Failures of file and device operations, numbered as the door reports them.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Run-time error numbers shown in the failure report.
enum ErrorNumber : int {
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kSharingRefused = 70,
  kAccessDenied = 75,
  kPathNotFound = 76,
  kRaisedByDoor = 255,
};

// The number of a failed system call's errno: 53 no such file (the file
// system tells 76 apart where the directory is missing), 76 a path through
// something that is not a directory, 75 access denied (a device without
// its hardware and a FIFO nobody reads included), 64 bad name, 61 no
// room left (disk, quota or file size), 67 too many open files, 57 any
// other failure.
int ErrorNumberOf(int err);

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
