#include "door/sharing_retry.h"

#include <exception>
#include <string>

#include "door/key_reading.h"

namespace {

// Guarded operations under way (they nest: a read inside a save). Not
// program state to reset: each GuardedOperation gives its count back as it
// ends (on an exception too).
int guardedDepth = 0;

// Set once, before the program runs, by the error handler's installation;
// not program state to reset.
GuardedFailureHandler::Handler installedHandler = nullptr;

}  // namespace

void WaitForOtherNode() {
  const std::string failing = Session.CurrentProc;
  TimeDelay(1, false);
  Session.CurrentProc = failing;
}

bool RefusalToWaitOut(int number, int16_t retries) {
  return number == platform::kSharingRefused && Session.MultiNodeOn && retries < kSharingRetries;
}

GuardedFailureHandler::GuardedFailureHandler(Handler handler) { installedHandler = handler; }

void HandleGuardedFailure(const platform::RunTimeError& error) {
  // Called from the guarded operation's catch: the failure goes on as it
  // was thrown.
  if (installedHandler == nullptr) throw;
  installedHandler(error);
}

GuardedOperation::GuardedOperation() : exceptions_(std::uncaught_exceptions()) { ++guardedDepth; }

GuardedOperation::~GuardedOperation() {
  --guardedDepth;
  if (guardedDepth == 0 && std::uncaught_exceptions() == exceptions_) Session.ShareRetries = 0;
}
