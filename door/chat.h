// The sysop's chat with the caller (F7): a window of two writing areas,
// the sysop's above the caller's, until the sysop presses ESC.
#pragma once

void ChatMode();
