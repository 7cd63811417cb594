#include "door/visit_end.h"

#include "door/door_session.h"

void EndVisit(ExitReason reason) {
  Session.ExitReason = reason;
  throw VisitEnd{reason};
}
