// Door start-up: configuration, command line, node table, drop file, time
// budget, terminal detection and the opening screens.
#pragma once

void StartUp();
void ParaInitialize();
void SysopLines();
// The RIPscrip probe StartUp runs for a remote caller: sends the query,
// waits a second, reads the answer and, when the terminal names its
// RIPscrip version, shows it locally and resets the terminal's RIP screen.
void DetectRipTerminal();
