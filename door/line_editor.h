// The door's questions: one key of a class, or a line edited in a field,
// read while the visit's time, the carrier and the sysop's keys are kept.
#pragma once

#include <string>

// Input classes.
enum InputClass { kAnyKey = 0, kLettersDigits = 1, kLetters = 2, kDigits = 3 };

// One key (maxLen <= 1) or an edited line (maxLen >= 2) into
// Session.LastKey. Text in Session.DisplayText is a default (row > 0) or a
// prompt (row <= 0).
void KeyBrd(int row, int col, int fg, int bg, int maxLen, int inputClass, int echo);
// One key of the class at the cursor; returns Session.LastKey.
std::string GetKey(int inputClass);
