// Door start-up: configuration, command line, node table, drop file, time
// budget, terminal detection and the opening screens.
#pragma once

void StartUp();
void ParaInitialize();
void SetTimes(int minutes);
void SysopLines();
void ToggleKeyBoard();
