// The program wxTessaro.
#include "shell/app/installhooks.h"
#include "shell/gui/app.h"

class RealApp : public MyApp {
public:
    bool OnInit() override {
        installprogramhooks();
        return MyApp::OnInit();
    }
};

wxIMPLEMENT_APP(RealApp);
