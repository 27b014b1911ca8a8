// The scattering-factor table read from SCATFAC.DAT (X-ray form-factor
// coefficients and neutron scattering lengths per scattering number), shared by
// the powder and the precession patterns, and the rule that finds an occupant's row.
#pragma once

#include "core/statename.h"

#include "core/xtal.h"  // SiteOccupant

// One record of SCATFAC.DAT: f(s) = a1 exp(-b1 s^2) + .. + a4 exp(-b4 s^2) + c with
// s = 1/(2d), and the bound coherent neutron scattering length bn (10^-12 cm).
struct ScatRow {
    double a1, b1, a2, b2, a3, b3, a4, b4, c;
    double bn;
};

// Table capacities of the two patterns.
constexpr int kPowderScatRows = 100;
constexpr int kPrecessionScatRows = 120;

// The table in use: rows 0..nscatfac-1 hold records 1..nscatfac of the file;
// maxscatfac is the room allocated by allocscat.
TESSARO_STATENAME inline ScatRow* scatfac = nullptr;
TESSARO_STATENAME inline int nscatfac = 0;
TESSARO_STATENAME inline int maxscatfac = 0;

// Replaces the table by an empty one with room for rows records (nscatfac 0).
void allocscat(int rows);
// Releases the table.
void freescat();

// Reads SCATFAC.DAT from the program folder into scatfac, at most maxscatfac
// records, and sets nscatfac. False when the file cannot be opened
// ("Scattering factor file open failed") or a read of it fails ("File read
// error: " and its path; no row is kept); a record whose check number is wrong
// ends the reading with "Missing or extra scattering factor", keeping the rows
// before it. With repeat false (a window's repaint) a failure to open or read
// is not said again while it was said since the file last read whole.
bool rdscat(bool repeat = true);

// Whether SCATFAC.DAT opens and reads whole into a table of rows records (said
// when not, as by rdscat); the table in use is released. A command that opens a
// pattern window asks it first.
bool scatreadable(int rows);

// Row of an occupant: its scattering number less one, reduced by 100 while above
// 100; when that row was not read, the row of its type (type - 1) when that was
// read; else -1 (the occupant scatters nothing).
int scatrow(const SiteOccupant& occ);

// X-ray form factor of a row at s2 = (1/(2d))^2.
double formfactor(const ScatRow& row, double s2);
