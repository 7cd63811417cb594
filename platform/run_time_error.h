// Failures of file and device operations, numbered as the door reports them.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Run-time error numbers shown in the failure report.
enum ErrorNumber : int {
  kOutOfMemory = 7,
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kDeviceIoError = 57,  // the caller's line: the serial port, the socket
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kSharingRefused = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kAccessDenied = 75,
  kPathNotFound = 76,
  kRaisedByDoor = 255,
};

// What a failed system call was working on: the same errno names a
// different failure on each. A file's input/output error is the disk's,
// the caller's line's is the port's.
enum class ObjectKind {
  kFile,  // files and directories
  kLink,  // the caller's line: a serial device, a socket, a pipe, a terminal
};

// The number of a failed system call's errno on an object of `kind`.
// Every errno the system defines has its own entry (see the table in
// run_time_error.cc); for a file, none is a port's failure (57).
int ErrorNumberOf(int err, ObjectKind kind);
// Whether `err` has its own entry (others, an errno newer than the table,
// take 75 on a file and 57 on the line).
bool ErrnoHasEntry(int err);

class RunTimeError : public std::runtime_error {
 public:
  explicit RunTimeError(int number, const std::string& what = "")
      : std::runtime_error(what.empty() ? "run-time error " + std::to_string(number) : what),
        number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// The failure of a system call with errno `err` on an object of `kind`:
// its number, and "<what>: <the system's reason>" as its text.
RunTimeError SystemError(int err, ObjectKind kind, const std::string& what);

// Thrown to end the program in an orderly way; main() catches it, closes
// everything, restores the terminal and returns the status.
struct ProgramExit {
  int status = 0;
};

}  // namespace platform
