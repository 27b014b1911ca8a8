// Small structures for the core tests: a fresh data set 0 with a cell, a space
// group and atoms, built through the same operations a reader uses.
#pragma once

#include <initializer_list>
#include <string>

#include "core/xtal.h"

struct TestAtom {
    const char* label;
    double x, y, z;
};

// Clears everything, resets data set 0 with the cell (angstroms, degrees),
// derives the axes, adds the atoms and sets up the space group from its
// Hermann-Mauguin symbol (nullptr leaves the symmetry empty).
void makestructure(double a, double b, double c, double al, double be, double ga,
                   const char* hmsymbol, std::initializer_list<TestAtom> atoms);

// Text of a whole file.
std::string readfile(const std::string& path);
