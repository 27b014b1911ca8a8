#include "shell/app/installhooks.h"

#include "dialogs/gui/ccoord.h"
#include "dialogs/gui/cexpand.h"
#include "dialogs/gui/cinputat.h"
#include "dialogs/gui/ctlxdlg.h"
#include "dialogs/gui/ctransform.h"
#include "dialogs/gui/symopt.h"
#include "diffraction/powder.h"
#include "formats/gui/cexport.h"
#include "formats/owndata.h"
#include "formats/writers.h"
#include "shell/gui/mainhooks.h"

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
    h.wrfree = wrfree;
    h.wrshelx = wrshelx;
    h.wrcif = wrcif;
    h.wrlhpm = wrlhpm;
    h.wrortep = wrortep;
    h.wrrietan = wrrietan;
    h.wrgsas = wrgsas;
    h.wrfprof = wrfprof;
    h.wrravel = wrravel;

    h.powder = [](wxWindow*) { return powder(); };
}
