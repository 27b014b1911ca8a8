// The title and crystal axes written on OK of their dialog.
#include "dialogs/titleaxes.h"

#include <cmath>
#include <initializer_list>

#include "core/cellcheck.h"  // changedcellfault: the main window's rule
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

namespace {

// The field a constant of entry choice takes its value from: its own when the
// entry offers it, a for the edges it derives from a, alpha for the angles of
// rhombohedral axes; -1 for a value the entry fixes.
int sourcefield(int choice, int k) {
    if (kAxesEntries[choice].shown[k]) return k;
    if (k < 3) return choice == 0 ? -1 : 0;
    return choice == 4 ? 3 : -1;
}

int validchoice(int choice) { return choice < 0 || choice >= kNumAxesEntries ? 0 : choice; }

// An angle the axes fix: the value the cell holds when it is that angle
// already (90 degrees read from a file as 1.57079635), so that OK without an
// edit leaves the cell as it was; else the fixed value.
double fixedangle(double held, double fixed) { return std::fabs(held - fixed) <= 1e-6 ? held : fixed; }

// The number of monoclinic angles (radians) that differ from 90 degrees by more
// than 0.001 radians; which receives the last of them.
int nonninety(const double* c, int& which) {
    int count = 0;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(c[3 + i] - kRight) > 0.001) {
            ++count;
            which = i;
        }
    return count;
}

}  // namespace

void axescell(int choice, const double (&held)[6], const double (&typed)[6], const bool (&entered)[6],
              double (&cell)[6]) {
    choice = validchoice(choice);
    for (int k = 0; k < 6; ++k)
        cell[k] = kAxesEntries[choice].shown[k] && entered[k] ? typed[k] * (k < 3 ? 1.0 : degtorad) : held[k];
    double* c = cell;
    const auto right = [&](std::initializer_list<int> ks) {
        for (int k : ks) c[k] = fixedangle(held[k], kRight);
    };
    switch (choice) {
        case 0: c[0] = c[1] = c[2] = 1.0; right({3, 4, 5}); break;
        case 3: right({3, 4, 5}); break;
        case 4: c[1] = c[2] = c[0]; c[4] = c[5] = c[3]; break;
        case 5: case 7: c[1] = c[0]; right({3, 4}); c[5] = fixedangle(held[5], kHex); break;
        case 6: c[1] = c[0]; right({3, 4, 5}); break;
        case 8: c[1] = c[2] = c[0]; right({3, 4, 5}); break;
        default: break;
    }
}

TitleAxesFault titleaxesfault(int choice, const double (&held)[6], const double (&cell)[6],
                              const std::string (&shown)[6]) {
    choice = validchoice(choice);
    TitleAxesFault f;
    double deg[6];
    bool changed[6];
    std::string texts[6];
    for (int k = 0; k < 6; ++k) {
        deg[k] = k < 3 ? cell[k] : cell[k] / degtorad;
        changed[k] = cell[k] != held[k];
        const int from = sourcefield(choice, k);
        // A derived value is said as the field it comes from shows it.
        if (from >= 0 && cell[k] == cell[from]) texts[k] = shown[from];
    }
    const int k = changedcellfault(deg, changed, texts, f.why);
    if (k >= 0) {
        f.field = sourcefield(choice, k);
        return f;
    }
    int which = -1;
    if (choice == 2 && nonninety(cell, which) > 1) {
        f.why = "Error - more than one angle non-ninety in monoclinic";
        f.monoclinic = true;
    }
    return f;
}

void storetitleaxes(Document& doc, int choice, const double (&cell)[6], const std::string& typedtitle) {
    choice = validchoice(choice);
    CrystalDataSet& d = doc.xtal[0];
    for (int k = 0; k < 6; ++k) d.cell[k] = cell[k];
    doc.title = titletext(typedtitle).c_str();
    d.axestype = kAxesEntries[choice].axestype;
    d.rhombaxes = kAxesEntries[choice].rhombaxes;
    if (choice != 2) return;
    d.uniqueaxis = 0;
    int which = -1;
    const int count = nonninety(d.cell, which);
    if (count == 1) {
        if (which == 0) d.uniqueaxis = 1;
        if (which == 2) d.uniqueaxis = 2;
    } else if (count == 0) {
        msgbox("No angles non-ninety in monoclinic - unique axis indeterminate", "Message");
    } else {
        // OK refuses such a cell (titleaxesfault); a caller that stores one
        // anyway is told.
        msgbox("Error - more than one angle non-ninety in monoclinic", "Message");
    }
}
