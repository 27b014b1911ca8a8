// Small helpers for windows and controls.
#pragma once

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/window.h>

#include "core/defs.h"

// Width in pixels of text in the program's fixed-pitch screen font (listfont).
int textwidth(wxWindow* w, const wxString& text);
// Builds listfont (Courier New, listfontsize points) when it is not built yet.
void ensurelistfont();
// Gives a frame the program icon.
void seticon(wxFrame* f);
// Creates the program's cursors (once, at start-up); freecursors releases them
// before the toolkit shuts down.
void makecursors();
void freecursors();
// Runs the font chooser on a font record; on OK the face, size, weight, italic,
// underline and strike-out are stored back, on Cancel nothing changes.
void pickfont(FontRec* font, wxWindow* w);
