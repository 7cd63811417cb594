// Whole screens shown on both sides: the screen library's (a menu's may be
// cut short by one of its keys) and the sysop's intro art (which "S" stops).
// Showing one reads keys; the output below only draws and sends.
#pragma once

#include <string>

// Shows screen `number` of the library GameFileName + "." + library ("SLB"
// when library is empty or blank). While Session.ScreenAbortable, every
// printing piece polls a key into Session.LastKey, and one of
// Session.AbortKeys stops the screen there.
void DisplayScreen(int number, bool clearFirst, const std::string& library = "");
// While one lives, the screens shown are a menu's: one of `keys` cuts them
// short (Session.ScreenAbortable and Session.AbortKeys; Session.LastKey is
// emptied first). The mark goes when it ends, on an exception too, so the
// end of a visit that comes during a menu shows its screens whole.
class MenuScreens {
 public:
  explicit MenuScreens(const char* keys);
  ~MenuScreens();
  MenuScreens(const MenuScreens&) = delete;
  MenuScreens& operator=(const MenuScreens&) = delete;
};
void DisplayAnsAsc();
