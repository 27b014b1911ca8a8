// Toolkit values shared by the windows and dialogs: the layout constants every
// CreateControls reads, the fixed-pitch list font and the program's cursors.
#pragma once

#include <wx/cursor.h>
#include <wx/font.h>
#include <wx/gdicmn.h>

inline wxSize btnsize(60, 20);  // buttons of the standard row
inline wxSize fillsize(-1, 20); // one-line fields of default width
inline int ctlheight = 20;      // height of buttons and one-line fields
inline int bordersize = 4;      // border around sizer items
inline wxFont listfont;         // fixed-pitch font of lists and their captions

// The cursor set made by makecursors: cross, standard arrow, hourglass and the
// stock cursors 3, 9 and 22 (null until made).
enum CursorSlot { CurCross, CurArrow, CurWait, CurStock3, CurStock9, CurStock22, NumCursors };
inline wxCursor* cursors[NumCursors];
