#include "diffraction/patterns.h"

#include "core/xtal.h"             // Document
#include "diffraction/powspec.h"
#include "diffraction/prspec.h"
#include "diffraction/settings.h"  // powsettings, presettings
#include "output/hooks.h"          // setdrawer

namespace {

int currentset(const Document& d) { return d.iset == 1 ? 1 : 0; }

}  // namespace

void registerpatterns(Document& d, const PowderLists& lists) {
    // Each drawer holds the document whose current set it draws.
    setdrawer(1, [&d, &lists](int width, int height, int toDevice, double dpi, int yoffset) {
        const int set = currentset(d);
        powspec(d, set, powsettings, lists[set], width, height, toDevice, dpi, yoffset);
    });
    setdrawer(2, [&d](int width, int height, int toDevice, double dpi, int yoffset) {
        prspec(d, currentset(d), presettings, powsettings, width, height, toDevice, dpi, yoffset);
    });
}
