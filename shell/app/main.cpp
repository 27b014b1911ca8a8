// The program wxTessaro.
#include "diffraction/gui/cpowder.h"
#include "diffraction/gui/dccanvas.h"
#include "diffraction/gui/patframes.h"
#include "diffraction/patterns.h"
#include "formats/gui/cbutimport.h"
#include "formats/gui/cciflst.h"
#include "formats/import.h"
#include "output/gui/devices.h"
#include "shell/app/installhooks.h"
#include "shell/gui/app.h"
#include "shell/gui/doccommands.h"
#include "shell/startup.h"

namespace {
int chooseimport(wxWindow* parent) {
    Cbutimport dlg;
    return dlg.Run(parent);
}
}  // namespace

class RealApp : public MyApp {
public:
    bool OnInit() override {
        importchooser = chooseimport;
        importrunner = runimport;
        registerimportdialogs();
        registerpowderdialog();
        registerpatterns();
        installdccanvas();
        patternhooks.postscript = runpostscript;
        patternhooks.raster = runraster;
        patternhooks.metafile = runmetafile;
        patternhooks.printgraph = runprintgraph;
        patternhooks.printout = makeprintout;
        installmainhooks();
        return MyApp::OnInit();
    }
};

wxIMPLEMENT_APP(RealApp);
