// The program wxTessaro.
#include "diffraction/gui/cpowder.h"
#include "formats/gui/cbutimport.h"
#include "shell/gui/app.h"
#include "shell/gui/doccommands.h"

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
        registerpowderdialog();
        return MyApp::OnInit();
    }
};

wxIMPLEMENT_APP(RealApp);
