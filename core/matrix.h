// Small matrix and metric routines: inversion, Gaussian elimination, the unit
// matrix, the metric tensor of a cell and lengths and spacings in it.
#pragma once

// Inverts the n x n matrix a (n*n consecutive doubles) in place by Gauss-Jordan
// elimination with full pivoting; det receives the determinant. Returns 0 on
// success and nonzero when the matrix is singular or not finite (det is then 0).
int matinv(double* a, int n, double* det, int* work1, int* work2);
// Inverts a 3 x 3 matrix in place. A singular or not finite matrix is left as
// it was and the result is false.
bool inv3(double m[3][3]);
void unitmat(double m[3][3]);

// The metric tensor of a cell (a, b, c in angstroms; alpha, beta, gamma in
// radians): g[i][j] is the dot product of axes i and j.
void metric(const double cell[6], double g[3][3]);
// v^T G v: the squared length of v in angstroms^2 when G is a cell's metric.
double qdist(const double v[3], const double G[3][3]);
// Solves A X = B for k right-hand sides (X and B are 3 x k, row-major) by
// Gaussian elimination with partial pivoting; a zero pivot is replaced by a tiny
// value so the result stays finite.
void gausselim(const double A[3][3], double* X, const double* B, int k);

// Interplanar spacing of h k l in a cell (angles in radians).
double dspacing(const double cell[6], int h, int k, int l);
