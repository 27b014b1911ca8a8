#include "output/hooks.h"

#include "core/helpers.h"  // iround, busyon, rgbpack
#include "output/outjob.h"
#include "output/psout.h"  // pspage

namespace {
PatternDrawer drawers[3] = {};
}

void setdrawer(GraphKind kind, PatternDrawer drawer) {
    if (kind == 1 || kind == 2) drawers[kind] = drawer;
}

PatternDrawer getdrawer(GraphKind kind) { return kind == 1 || kind == 2 ? drawers[kind] : nullptr; }

void drawkind(GraphKind kind, OutputJob& job, int width, int height, double dpi) {
    if (PatternDrawer d = getdrawer(kind)) d(job, width, height, 1, dpi, 0);
}

void drawpostscript(OutputJob& job, GraphKind kind, double, double, double width, double height) {
    double w = iround(width);
    double h = iround(height);
    pspage(job, &h, &w);
    drawkind(kind, job, int(w), int(h), job.out.psdpi);
}

void drawoverlay(double, double, double, double) {}
void pspagebox(double*, double*, double*, double*, int*, int*, int*, int*) {}
int bgcolour() { return rgbpack(255, 255, 255); }
void psprologdefs() {}
void psprologend() {}

int rasterbegin(GraphKind, bool*, int*, double*) { return 0; }
void rastercentre() {}
void rasterband(int) {}
void rasterdone() {}
void metafilephase(int) {}

void busycursor(int on) {
    if (on) busyon();
    else busyoff();
}

bool is3dmode() { return false; }

std::string progname() { return "TESSARO"; }
bool opendata(const char*) { return false; }
bool quitatstart() { return false; }
void freehostdata() {}
bool vetoclose() { return false; }
void startclosing() {}
