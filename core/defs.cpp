#include "core/defs.h"

#include "core/constants.h"  // kProgDegree
#include "core/helpers.h"
#include "core/textutil.h"  // copytext

void initdefs() {
    for (int i = 0; i < kNumFormats; ++i) {
        copytext(fmtext[i], kFormatNames[i].ext);
    }
}

FontRec textfontdefaults() {
    FontRec f{};
    f.size = -10;
    f.weight = 40;
    copytext(f.face, "Courier New");
    copytext(f.fixedface, "Courier");
    f.fgcolour = rgbpack(0, 0, 0);
    f.bgcolour = rgbpack(255, 255, 255);
    return f;
}
