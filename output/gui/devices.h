// The output-device dialogs as plain calls for the pattern windows' File menu.
// Each runs its modal dialog on the output state and, on OK, produces the
// output through the drawer registered for graphKind (output/hooks.h). The
// drawers draw on the wxDC* that outstate.outhdc holds (a raster band, a
// printed page or a metafile) or, for PostScript, into the PostScript stream.
// title is the window's subject ("Powder Diffraction", "Precession Diffraction").
#pragma once

#include <wx/string.h>

class wxWindow;

// "Direct PostScript Output": true after OK.
bool runpostscript(int graphKind, wxWindow* parent, const wxString& title);
// "Raster (Bitmap) File": true after OK.
bool runraster(int graphKind, wxWindow* parent, const wxString& title);
// "Windows Metafile": true when the metafile was delivered.
bool runmetafile(int graphKind, wxWindow* parent, const wxString& title);
// The print-graph options (Print command): true on OK.
bool runprintgraph(wxWindow* parent);
class wxPrintout;
// The one-page printout of printkind ("My printout"); the caller deletes it.
wxPrintout* makeprintout();
