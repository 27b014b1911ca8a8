#include "diffraction/labelfont.h"

#include <cstdlib>
#include <cstring>

#include "diffraction/settings.h"  // diffont

int labelsize() {
    int a = std::abs(diffont.size);
    if (a < 4 || a > 200) diffont.size = 10;
    return diffont.size;
}

PatternFont labelfont(double dpi, double factor, double psfac, bool styled, bool upward) {
    int size = labelsize();
    PatternFont f;
    f.height = int(dpi * size * factor / 72);
    f.pssize = std::abs(size) * factor * dpi / 72 * psfac;
    f.face.assign(diffont.face, strnlen(diffont.face, sizeof diffont.face));
    f.weight = diffont.weight * 10;
    if (styled) {
        f.italic = diffont.italic != 0;
        f.underline = diffont.underline != 0;
        f.strikeout = diffont.strikeout != 0;
    }
    f.upward = upward;
    return f;
}
