#include "door/view_help.h"

#include "door/door_session.h"
#include "door/line_editor.h"
#include "door/output.h"
#include "door/screen_display.h"
#include "formats/text.h"
#include "screens/screen_names.h"

void ViewHelp(int count, int first) {
  ProcScope proc("ViewHelp");
  Session.ShowTimeFields = false;
  DisplayScreen(screens::kHelpFrame, true);
  for (int page = 0; page < count; ++page) {
    DisplayScreen(first + page, false);
    if (page == count - 1) break;
    DisplayScreen(screens::kHelpPagePrompt, false);
    if (Upper(GetKey(kLettersDigits)) == "A") return;
    ClearLine(4, 1, 21);
    ClearLine(23, 1, 23);
  }
  DisplayScreen(screens::kHelpClosingPrompt, false);
  GetKey(kLettersDigits);
  ClearLine(23, 26, 23);
}
