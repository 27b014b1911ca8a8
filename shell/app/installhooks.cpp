#include "shell/app/installhooks.h"

#include "core/paths.h"  // programfolders
#include "core/xtal.h"  // doc
#include "dialogs/gui/ccoord.h"
#include "dialogs/gui/cexpand.h"
#include "dialogs/gui/cinputat.h"
#include "dialogs/gui/ctlxdlg.h"
#include "dialogs/gui/ctransform.h"
#include "dialogs/gui/symopt.h"
#include "diffraction/gui/cpowder.h"
#include "diffraction/gui/cprecess.h"
#include "diffraction/gui/dccanvas.h"
#include "diffraction/gui/patframes.h"
#include "diffraction/patterns.h"
#include "diffraction/powder.h"
#include "diffraction/settings.h"  // powsettings, presettings, labelsettings
#include "formats/gui/cbutimport.h"
#include "formats/gui/cciflst.h"
#include "formats/gui/cexport.h"
#include "formats/import.h"
#include "formats/owndata.h"
#include "formats/export.h"  // exportfile
#include "formats/formattable.h"  // formattraits
#include "output/gui/devices.h"
#include "shell/gui/appgui.h"  // mainframe
#include "shell/gui/doccommands.h"  // importchooser
#include "shell/gui/mainframe.h"
#include "shell/gui/mainhooks.h"
#include "shell/startup.h"  // importrunner
#include "core/transform_settings.h"  // vecsym, xfsettings

namespace {

// A pattern window of the main window: it keeps the main window's flag of
// its kind and data set, and its Window menu raises the main window's windows.
wxFrame* ownpattern(wxFrame* f, int first) {
    auto* p = dynamic_cast<PatternFrame*>(f);
    if (!p) return f;
    if (mainframe) p->setopenflag(&mainframe->outopen[first + p->set()]);
    p->Bind(wxEVT_MENU, [](wxCommandEvent& e) { windowcommand(e.GetId()); }, kIdWindowMain,
            kIdWindowMain + 9);
    p->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(windowitemenabled(e.GetId())); },
            kIdWindowMain, kIdWindowMain + 9);
    return f;
}

int chooseimport(wxWindow* parent) {
    Cbutimport dlg;
    return dlg.Run(parent);
}

}  // namespace

void installprogramhooks() {
    importchooser = chooseimport;
    importrunner = runimport;
    registerimportdialogs();
    registerpowderdialog();
    registerpatterns(programfolders(), doc, powderlists, powsettings, presettings, labelsettings, xfsettings,
                     [] { return dccanvas; });
    installdccanvas();
    patternhooks.postscript = runpostscript;
    patternhooks.raster = runraster;
    patternhooks.metafile = runmetafile;
    patternhooks.printgraph = runprintgraph;
    patternhooks.printout = makeprintout;
    installmainhooks();
}

void installmainhooks() {
    MainHooks& h = mainhooks;
    h.wrdata = wrdata;
    h.rddata = rddata;
    h.getdata = getdata;

    h.titleaxes = [](wxWindow* parent) { return Ctlxdlg().Run(parent); };
    h.symopt = [](wxWindow* parent) { symopt(parent); };
    h.inputatom = [](int atom, bool newatom, wxWindow* parent) {
        return Cinputat().Run(atom, newatom, parent);
    };
    h.bonds = [](wxWindow* parent) {
        auto* dlg = new Ccoord;
        bool ok = dlg->Run(parent);
        delete dlg;
        return ok;
    };
    h.expand = [](wxWindow* parent) { return Cexpand().Run(parent); };
    h.transform = [](wxWindow* parent, std::string* listing) {
        bool ok = CTransform().Run(parent);
        if (ok && listing) *listing = transformlisting();
        return ok;
    };

    h.exportdialog = [](int flag, wxWindow* parent) { return Cexport().Run(flag, parent); };
    h.writer = [](int code) -> ExportCommand {
        if (!formattraits(code).writer) return nullptr;
        return [](Document& d, int set, FileFormat fmt, const ExportOptions& opts) {
            return exportfile(d, set, fmt, opts, xfsettings);
        };
    };

    h.powder = [](wxWindow*) { return powder(programfolders(), doc, powderlists, vecsym != 0); };
    h.precession = runprecess;
    h.powwindow = [](wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size) {
        return ownpattern(makepowframe(parent, title, pos, size), OutPowder0);
    };
    h.prewindow = [](wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size) {
        return ownpattern(makepreframe(parent, title, pos, size), OutPrecession0);
    };
    patternhooks.windowmenu = windowmenu;
}
