// The help pager: pages of the screen library shown one after another, a
// key between them.
#pragma once

// Shows `count` help screens from screen `first` in the help frame, with
// the page prompt between them ("A" ends at once) and the closing prompt
// after the last.
void ViewHelp(int count, int first);
