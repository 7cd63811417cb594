// The sharing retry: a file another node holds is waited for, a second at
// a time, and the operation that was refused is tried again.
#pragma once

#include <cstdint>

#include "door/door_session.h"
#include "platform/run_time_error.h"

// How many times a refused operation is tried again before the refusal
// counts as a failure (about as many seconds).
constexpr int kSharingRetries = 25;

// The wait before the next try: one second, which keeps the name of the
// procedure that was refused (the failure report gives it). A caller who
// hangs up meanwhile ends the visit from the pause: the refused operation
// is given up on the way out.
void WaitForOtherNode();

// Whether run-time error `number` is a refusal to wait out: a sharing
// refusal in multi-node operation while `retries` (the waits made for it so
// far) is below kSharingRetries.
bool RefusalToWaitOut(int number, int16_t retries);

// Runs `attempt` until it goes through: after each refusal that is to be
// waited out it waits (WaitForOtherNode), counts the wait in `retries` and
// tries again. Any other failure, and the refusal that finds the retries
// used up, is thrown on.
template <class Attempt>
auto RetryWhileShared(int16_t& retries, Attempt&& attempt) -> decltype(attempt()) {
  for (;;) {
    try {
      return attempt();
    } catch (const platform::RunTimeError& e) {
      if (!RefusalToWaitOut(e.number(), retries)) throw;
    }
    WaitForOtherNode();
    ++retries;
  }
}

// The handler a guarded operation's failure goes to: the door's one error
// handler, which returns when the operation is to be tried again and ends
// the program otherwise. It installs itself beside its definition, at
// namespace scope:
//
//   const GuardedFailureHandler kInstalled(&TrapGuardedFailure);
//
// Without one installed (a program that links no error handler), the
// failure is thrown on to the operation's caller.
class GuardedFailureHandler {
 public:
  using Handler = void (*)(const platform::RunTimeError&);
  explicit GuardedFailureHandler(Handler handler);
};
void HandleGuardedFailure(const platform::RunTimeError& error);

// Marks a guarded operation under way. The sharing retries count the
// refusals of one operation (Session.ShareRetries): when the outermost
// guarded operation has gone through (the file it used is closed again, or
// its one read or write is done), the next one starts with all of them. One
// that ends in an exception (the end of the program) gives nothing back,
// and a close inside a larger operation does not either, so a refusal
// later in that operation keeps counting instead of starting over for ever.
class GuardedOperation {
 public:
  GuardedOperation();
  ~GuardedOperation();
  GuardedOperation(const GuardedOperation&) = delete;
  GuardedOperation& operator=(const GuardedOperation&) = delete;

 private:
  int exceptions_;
};

// Runs a file operation under the sharing retry and the error handler: a
// refusal is waited out within the operation's retries, any other run-time
// error goes to the handler and, when it returns, the operation is tried
// again.
template <class F>
auto Guarded(F&& operation) -> decltype(operation()) {
  GuardedOperation underWay;
  for (;;) {
    try {
      return RetryWhileShared(Session.ShareRetries, operation);
    } catch (const platform::RunTimeError& e) {
      HandleGuardedFailure(e);
    }
  }
}
