// Bond lengths and angles listing, and the small metric routines others use.
#pragma once

// Bonds listing settings (edited by the bonds options dialog, kept in the
// settings archive).
inline int bondsel = 0;        // 0 all atoms, 1 the selected atom only
inline int bondangles = 0;     // also list angles and ligand-ligand distances
inline double bondmax = 0;     // central-ligand distance limit
inline double ligmax = 0;      // ligand-ligand distance limit
inline double anglemax = 0;    // largest central-ligand distance taking part in angles

// Metric tensor of the current set's cell and its inverse.
inline double metricg[3][3];
inline double metricinv[3][3];

// metricg <- the metric tensor of the current data set.
void metric();
// v^T G v: the squared length of v in angstroms^2 when G is metricg.
double qdist(const double v[3], const double G[3][3]);
// Solves A X = B for k right-hand sides (X and B are 3 x k, row-major) by
// Gaussian elimination with partial pivoting; a zero pivot is replaced by a tiny
// value so the result stays finite.
void gausselim(const double A[3][3], double* X, const double* B, int k);

// Writes "Bonds1.vxd" (data set 0) or "Bonds2.vxd" (data set 1) listing the
// neighbours of central atom `central` (1-based) or of every atom (-1) of data
// set iset. Returns 1 when the listing was written, 0 after a message.
int bondlist(int central);
