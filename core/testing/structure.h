// Small structures for tests of every subsystem: a fresh data set 0 with a
// cell, a space group and atoms, built through the same operations a reader uses.
#pragma once

#include <initializer_list>

#include "core/xtal.h"

struct TestAtom {
    const char* label;
    double x, y, z;
};

// Gives every setting its built-in value before a structure is made. A test
// program that links the shell points it at the program's defaults routine;
// without it makestructure only clears the structure data.
inline void (*structuredefaults)() = nullptr;

// Resets the settings (structuredefaults) and data set 0 with the cell
// (angstroms, degrees), derives the axes, adds the atoms (one occupant, full
// occupancy, no temperature factor) and sets up the space group from its
// Hermann-Mauguin symbol (nullptr leaves the symmetry empty).
void makestructure(double a, double b, double c, double al, double be, double ga,
                   const char* hmsymbol, std::initializer_list<TestAtom> atoms);
