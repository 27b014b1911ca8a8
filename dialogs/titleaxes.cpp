// The title and crystal axes written on OK of their dialog.
#include "dialogs/titleaxes.h"

#include <cmath>

#include "core/defs.h"     // degtorad
#include "core/ui.h"       // msgbox
#include "core/xtal.h"
#include "dialogs/fieldtext.h"

namespace {
// The fixed angles, as stored (rounded to 6 decimals, not derived from a pi).
constexpr double kRight = 1.570796;
constexpr double kHex = 2.094395;
// The title field holds 79 characters and its terminator.
constexpr std::size_t kTitleLen = 79;
}  // namespace

const AxesEntry kAxesEntries[kNumAxesEntries] = {
    {"unit Cartesian", AxesUnitCartesian, 0, {false, false, false, false, false, false}},
    {"triclinic", AxesTriclinic, 0, {true, true, true, true, true, true}},
    {"monoclinic", AxesMonoclinic, 0, {true, true, true, true, true, true}},
    {"orthorhombic", AxesOrthorhombic, 0, {true, true, true, false, false, false}},
    {"trigonal rhombohedral", AxesTrigonal, 1, {true, false, false, true, false, false}},
    {"trigonal hexagonal", AxesTrigonal, 0, {true, false, true, false, false, false}},
    {"tetragonal", AxesTetragonal, 0, {true, false, true, false, false, false}},
    {"hexagonal", AxesHexagonal, 0, {true, false, true, false, false, false}},
    {"cubic", AxesCubic, 0, {true, false, false, false, false, false}},
};

int axeschoice(int axestype, int rhombaxes) {
    switch (axestype) {
        case AxesTriclinic: case AxesMonoclinic: case AxesOrthorhombic: return axestype;
        case AxesTrigonal: return rhombaxes ? 4 : 5;
        case AxesTetragonal: return 6;
        case AxesHexagonal: return 7;
        case AxesCubic: return 8;
        default: return 0;  // 8 (unit Cartesian), 0 (not derived yet) and anything else
    }
}

std::string titletext(const std::string& typed) {
    std::string t = typed;
    for (char& c : t)
        if (c == '\r' || c == '\n') c = ' ';
    return fitbytes(t, kTitleLen);
}

void storetitleaxes(int choice, const double cell[6], const std::string& typedtitle) {
    CrystalDataSet& d = xtal[0];
    for (int i = 0; i < 3; ++i) {
        d.cell[i] = cell[i];
        d.cell[i + 3] = cell[i + 3] * degtorad;
    }
    ::title = titletext(typedtitle).c_str();
    d.rhombaxes = 0;
    if (choice < 0 || choice >= kNumAxesEntries) choice = 0;
    d.axestype = kAxesEntries[choice].axestype;
    double* c = d.cell;
    switch (choice) {
        case 0: c[0] = c[1] = c[2] = 1.0; c[3] = c[4] = c[5] = kRight; break;
        case 3: c[3] = c[4] = c[5] = kRight; break;
        case 4: c[1] = c[2] = c[0]; c[4] = c[5] = c[3]; d.rhombaxes = 1; break;
        case 5: case 7: c[1] = c[0]; c[3] = c[4] = kRight; c[5] = kHex; break;
        case 6: c[1] = c[0]; c[3] = c[4] = c[5] = kRight; break;
        case 8: c[1] = c[2] = c[0]; c[3] = c[4] = c[5] = kRight; break;
        default: break;
    }
    if (choice != 2) return;
    d.uniqueaxis = 0;
    int count = 0, which = -1;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(c[3 + i] - kRight) > 0.001) {
            ++count;
            which = i;
        }
    if (count == 1) {
        if (which == 0) d.uniqueaxis = 1;
        if (which == 2) d.uniqueaxis = 2;
    } else if (count == 0) {
        msgbox("No angles non-ninety in monoclinic - unique axis indeterminate", "Message");
    } else {
        msgbox("Error - more than one angle non-ninety in monoclinic", "Message");
    }
}
