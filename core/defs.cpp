#include "core/defs.h"

#include "core/constants.h"  // kProgDegree
#include "core/helpers.h"
#include "core/textutil.h"  // copytext

void initdefs() {
    for (int i = 0; i < kNumFormats; ++i) {
        copytext(fmtname[i], kFormatNames[i].name);
        copytext(fmtext[i], kFormatNames[i].ext);
    }

    textfont = FontRec{};
    textfont.size = -10;
    textfont.weight = 40;
    copytext(textfont.face, "Courier New");
    copytext(textfont.fixedface, "Courier");
    textfont.fgcolour = rgbpack(0, 0, 0);
    textfont.bgcolour = rgbpack(255, 255, 255);
}
