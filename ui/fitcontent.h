// Windows that show their whole content: the room a control needs for its text,
// growing a window's controls to that room, and the size a frame opens at when
// its placement falls back to the kind's default.
#pragma once

#include <wx/frame.h>
#include <wx/window.h>

#include <vector>

#include "core/winplace.h"

// The room a control needs to show its text: its best size, and for a one-line
// text field the room for its current value. Windows that scroll their content
// (lists, multi-line fields) and plain panels need nothing of their own.
wxSize neededsize(wxWindow* w);
// True for the controls whose text must show whole (not a label that shortens
// its text with an ellipsis where it has no room).
bool showswholetext(wxWindow* w);
// Raises every such control under top to its needed size (a control placed
// by hand grows in place) and lays top out again; a window with a sizer grows to
// its sizer's minimum.
void growtocontent(wxWindow* top);
// Widens a top-level window to the room its title needs beside the window
// manager's buttons, so that the title shows whole.
void growtotitle(wxWindow* top);
// That room: the title's width in the bold system font and the decoration.
int titlewidth(wxWindow* top);
// A frame that opened at its kind's default width or height (the clamp replaced
// what was stored) grows its client area to its content's best size on that
// axis (content fills the client area); a stored size is kept as it is. True
// when the frame opened at a default size.
bool fitdefaultsize(wxFrame* frame, wxWindow* content, const WinPlace& stored, int defw, int defh);
// Grows a frame's client area to its content's minimum size.
void growclient(wxFrame* frame, wxWindow* content);
// Keeps a frame's client area at least `need` once the window manager's
// decorations are known: the check runs again whenever the frame is resized.
void keepclientsize(wxFrame* frame, wxSize need);
// Moves a top-level window that reaches past the right or bottom edge of its
// display's work area back onto it, as far as its size allows (it is not made
// smaller).
void keeponscreen(wxWindow* top);
// The controls under top that are smaller than their needed size or reach
// outside their parent's client area, each as "label: what is wrong".
std::vector<std::string> layoutfaults(wxWindow* top);
