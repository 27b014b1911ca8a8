#include "diffraction/patterns.h"

#include "core/xtal.h"             // Document
#include "diffraction/powspec.h"
#include "diffraction/prspec.h"
#include "diffraction/settings.h"  // powsettings, presettings
#include "output/hooks.h"          // setdrawer

namespace {

// The document whose current set the registered drawings draw.
Document* drawn = nullptr;

int currentset(const Document& d) { return d.iset == 1 ? 1 : 0; }

void drawpowder(int width, int height, int toDevice, double dpi, int yoffset) {
    if (drawn) powspec(*drawn, currentset(*drawn), powsettings, width, height, toDevice, dpi, yoffset);
}

void drawprecession(int width, int height, int toDevice, double dpi, int yoffset) {
    if (drawn) prspec(*drawn, currentset(*drawn), presettings, powsettings, width, height, toDevice, dpi, yoffset);
}

}  // namespace

void registerpatterns(Document& d) {
    drawn = &d;
    setdrawer(1, &drawpowder);
    setdrawer(2, &drawprecession);
}
