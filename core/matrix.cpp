#include "core/matrix.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>


int matinv(double* a, int n, double* det, int* work1, int* work2) {
    auto at = [&](int r, int c) -> double& { return a[r * n + c]; };
    *det = 1.0;
    for (int i = 0; i < n * n; ++i)
        if (!std::isfinite(a[i])) {
            *det = 0.0;
            return 1;
        }
    for (int k = 0; k < n; ++k) {
        // Largest element of the remaining submatrix.
        double big = 0.0;
        work1[k] = k;
        work2[k] = k;
        for (int i = k; i < n; ++i)
            for (int j = k; j < n; ++j)
                if (std::fabs(at(i, j)) > std::fabs(big)) {
                    big = at(i, j);
                    work1[k] = i;
                    work2[k] = j;
                }
        double mag = std::fabs(big);
        if (mag < 1e-20 || mag > 1e30) {
            *det = 0.0;
            return 1;
        }
        // Interchange rows.
        int i = work1[k];
        if (i > k)
            for (int j = 0; j < n; ++j) {
                double hold = -at(k, j);
                at(k, j) = at(i, j);
                at(i, j) = hold;
            }
        // Interchange columns.
        int j = work2[k];
        if (j > k)
            for (int r = 0; r < n; ++r) {
                double hold = -at(r, k);
                at(r, k) = at(r, j);
                at(r, j) = hold;
            }
        // Divide the column by minus the pivot, reduce, divide the row by the pivot.
        for (int r = 0; r < n; ++r)
            if (r != k) at(r, k) /= -big;
        for (int r = 0; r < n; ++r)
            if (r != k)
                for (int c = 0; c < n; ++c)
                    if (c != k) at(r, c) += at(r, k) * at(k, c);
        for (int c = 0; c < n; ++c)
            if (c != k) at(k, c) /= big;
        *det *= big;
        at(k, k) = 1.0 / big;
    }
    // Undo the interchanges in reverse order.
    // (the row record undoes a column swap and the column record a row swap).
    for (int k = n - 2; k >= 0; --k) {
        int i = work1[k];
        if (i > k)
            for (int j = 0; j < n; ++j) {
                double hold = at(j, k);
                at(j, k) = -at(j, i);
                at(j, i) = hold;
            }
        int j = work2[k];
        if (j > k)
            for (int c = 0; c < n; ++c) {
                double hold = at(k, c);
                at(k, c) = -at(j, c);
                at(j, c) = hold;
            }
    }
    if (!std::isfinite(*det)) {
        *det = 0.0;
        return 1;
    }
    for (int i = 0; i < n * n; ++i)
        if (!std::isfinite(a[i])) {
            *det = 0.0;
            return 1;
        }
    return 0;
}

bool inv3(double m[3][3]) {
    double work[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) work[i * 3 + j] = m[i][j];
    int w1[3], w2[3];
    double det = 0;
    if (matinv(work, 3, &det, w1, w2) != 0 || det == 0) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = work[i * 3 + j];
    return true;
}

void unitmat(double m[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = i == j ? 1.0 : 0.0;
}

void metric(const double cell[6], double g[3][3]) {
    const double* c = cell;
    g[0][0] = c[0] * c[0];
    g[1][1] = c[1] * c[1];
    g[2][2] = c[2] * c[2];
    g[0][1] = g[1][0] = c[0] * c[1] * std::cos(c[5]);
    g[0][2] = g[2][0] = c[0] * c[2] * std::cos(c[4]);
    g[1][2] = g[2][1] = c[1] * c[2] * std::cos(c[3]);
}

double qdist(const double v[3], const double G[3][3]) {
    double s = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s += v[i] * G[i][j] * v[j];
    return s;
}

void gausselim(const double A[3][3], double* X, const double* B, int k) {
    double a[3][3];
    std::vector<double> b(B, B + 3 * k);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = A[i][j];
    double diag = std::max({std::fabs(A[0][0]), std::fabs(A[1][1]), std::fabs(A[2][2])});
    double tiny = std::max(1e-25, 1e-15 * diag);
    for (int col = 0; col < 3; ++col) {
        int piv = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[piv][col])) piv = r;
        if (piv != col) {
            std::swap(a[piv], a[col]);
            for (int j = 0; j < k; ++j) std::swap(b[piv * k + j], b[col * k + j]);
        }
        if (a[col][col] == 0) continue;
        for (int r = col + 1; r < 3; ++r) {
            double f = a[r][col] / a[col][col];
            for (int j = col; j < 3; ++j) a[r][j] -= f * a[col][j];
            for (int j = 0; j < k; ++j) b[r * k + j] -= f * b[col * k + j];
        }
    }
    for (int i = 0; i < 3; ++i)
        if (a[i][i] == 0) a[i][i] = tiny;
    for (int j = 0; j < k; ++j)
        for (int r = 2; r >= 0; --r) {
            double s = b[r * k + j];
            for (int c = r + 1; c < 3; ++c) s -= a[r][c] * X[c * k + j];
            X[r * k + j] = s / a[r][r];
        }
}

double dspacing(const double cell[6], int h, int k, int l) {
    const double* c = cell;
    double ca = std::cos(c[3]), cb = std::cos(c[4]), cg = std::cos(c[5]);
    double sa = std::sin(c[3]), sb = std::sin(c[4]), sg = std::sin(c[5]);
    double num = h * h * sa * sa / (c[0] * c[0]) + k * k * sb * sb / (c[1] * c[1]) +
                 l * l * sg * sg / (c[2] * c[2]) + 2.0 * k * l / (c[1] * c[2]) * (cb * cg - ca) +
                 2.0 * l * h / (c[2] * c[0]) * (cg * ca - cb) +
                 2.0 * h * k / (c[0] * c[1]) * (ca * cb - cg);
    double den = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
    return 1.0 / std::sqrt(num / den);
}
