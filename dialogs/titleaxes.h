// What the title and crystal axes dialog writes on OK: the structure title and
// data set 0's cell, axes type, rhombohedral flag and monoclinic unique axis, by
// the entry chosen in its axes list.
#pragma once

#include <string>

constexpr int kNumAxesEntries = 9;

struct AxesEntry {
    const char* text;  // as the axes list shows it
    int axestype;
    int rhombaxes;
    bool shown[6];     // cell fields a, b, c, alpha, beta, gamma offered for typing
};

// The axes list in its display order.
extern const AxesEntry kAxesEntries[kNumAxesEntries];

// The list entry a data set opens on. Types outside the list open on entry 0.
int axeschoice(int axestype, int rhombaxes);

// The title as stored: each CR and LF becomes a blank, and it is cut to the 79
// bytes of the title field without cutting a character.
std::string titletext(const std::string& typed);

// Writes title and cell (a, b, c in angstroms; alpha, beta, gamma in degrees)
// into the structure by the axes entry: the values the entry fixes override
// the typed ones. For monoclinic axes the unique axis is derived from the one
// angle that is not 90 degrees; a cell without one, or with more than one, is
// reported and written as typed with unique axis b.
void storetitleaxes(int choice, const double cell[6], const std::string& title);
