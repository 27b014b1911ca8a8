#include "output/gui/devices.h"

#include "output/gui/cgprint.h"
#include "output/gui/cmetafile.h"
#include "output/gui/cpostsc.h"
#include "output/gui/craster.h"
#include "output/gui/printout.h"

bool runpostscript(int graphKind, wxWindow* parent, const wxString& title) {
    Cpostsc dlg;
    return dlg.Run(graphKind, parent, title);
}

bool runraster(int graphKind, wxWindow* parent, const wxString& title) {
    Craster dlg;
    return dlg.Run(graphKind, parent, title);
}

bool runmetafile(int graphKind, wxWindow* parent, const wxString& title) {
    Cmetafile dlg;
    return dlg.Run(graphKind, parent, title);
}

bool runprintgraph(wxWindow* parent) {
    Cgprint dlg;
    return dlg.Run(parent);
}

wxPrintout* makeprintout() { return new MyPrintout("My printout"); }
