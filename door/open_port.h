// Opening the caller's link at the end of ParaInitialize: which link a
// remote session gets, and the driver's greeting (door/open_port.cc). The
// link once open is door/caller_link.h's.
#pragma once

// Opens the node's port at the end of ParaInitialize (remote sessions).
void OpenCommPort();
