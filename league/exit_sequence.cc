// The way out of the door for every reason but the sysop's force-off.
#include "door/caller_line.h"
#include "door/door_session.h"
#include "door/exit_reason.h"
#include "door/output.h"
#include "door/visit_log.h"
#include "league/league.h"

void ExitSequence() {
  ProcScope proc("ExitSequence");
  const ExitReason reason = Session.ExitReason;
  // A caller turned away before playing leaves the record and the bulletins
  // untouched.
  if (!TurnedAwayBeforePlaying(reason)) {
    // After a lost carrier the screen keeps what the sysop last saw.
    if (reason != ExitReason::kCarrierDropped) DisplayAt("", 1, 1, 16, 0);
    DisplayAt("Updating ", 1, 1, 14, 0);
    DisplayHere("Records", 15, 0);
    DisplayHere(" & ", 14, 0);
    DisplayHere("Bulletins", 15, 0);
    DisplayHere(".....", 14, 0);
    // Shown while the records are written, not after.
    ShowNow();
    OnLineLogOut(League.Player, League.Online);
    SavePlayer();
    // A caller who hangs up while this node's roll-over shows its waiting
    // screen ends the visit in the middle of the roll-over: the bulletins,
    // which nothing of this visit has changed yet, are left as they are.
    // The roll-over stops there and the next visit completes it.
    if (!League.RollOverUnfinished) WriteBulletin(League.Player, League.Champs);
  } else {
    DisplayAt("", 1, 1, 16, 0);
  }
  DisplayAt("Closing the ", 3, 1, 15, 0);
  DisplayHere(Session.Config.BbsType, 14, 0);
  DisplayHere(" Door and Returning to ", 15, 0);
  DisplayHere(Session.Config.BbsName, 14, 0);
  DisplayHere("...", 15, 0);
  DisplayAt("Please Wait...", 5, 1, 7, 0);
  UserLogOff(Session.ExitReason);
  League.OnlineFile.reset();
  CloseCommPort();
}
