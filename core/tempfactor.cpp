#include "core/tempfactor.h"

#include <cmath>

#include "core/bonds.h"
#include "core/xtal.h"
#include "core/matrix.h"  // metric, gausselim

namespace {

bool isotype(int t) { return t == TfIsoB || t == TfIsoRms || t == TfIsoU; }

// Chooses the target type by the export options (target -1 or -2).
int choosetarget(int target, int own, const TfOptions& opts) {
    int aniso = opts.tfanipref == 1 ? TfBetaTwice : TfUTwice;
    int iso = opts.tfisopref == 1 ? TfIsoB : TfIsoU;
    switch (opts.tfmode) {
        case 0:
            if (target == -2) return aniso;
            if (own == TfBetaTwice || own == TfIsoB || own == TfUTwice || own == TfIsoU) return own;
            return own == TfIsoRms ? iso : aniso;
        case 1: return isotype(own) ? iso : aniso;
        case 2: return iso;
        default: return aniso;
    }
}

// Factors that turn type t's coefficients into B_ij (beta types still to be
// divided by a*_i a*_j): diagonal factor and extra cross-term factor.
void tobfactors(int t, double* diag, double* cross) {
    const double ln2 = std::log(2.0);
    switch (t) {
        case TfBetaTwice: *diag = 4; *cross = 1; break;
        case TfBetaOnce: *diag = 4; *cross = 0.5; break;
        case TfBetaBase2Twice: *diag = 4 * ln2; *cross = 1; break;
        case TfBetaBase2Once: *diag = 4 * ln2; *cross = 0.5; break;
        case TfBTwice: *diag = 1; *cross = 1; break;
        case TfBOnce: *diag = 1; *cross = 0.5; break;
        case TfUTwice: *diag = kEightPiSq; *cross = 1; break;
        case TfUOnce: *diag = kEightPiSq; *cross = 0.5; break;
        default: *diag = 1; *cross = 1; break;
    }
}

// Factors from B_ij (beta types already multiplied by a*_i a*_j) to type t.
void fromb(int t, double* diag, double* cross) {
    const double ln2 = std::log(2.0);
    switch (t) {
        case TfBetaTwice: *diag = 0.25; *cross = 1; break;
        case TfBetaOnce: *diag = 0.25; *cross = 2; break;
        case TfBetaBase2Twice: *diag = 0.25 / ln2; *cross = 1; break;
        case TfBetaBase2Once: *diag = 0.25 / ln2; *cross = 2; break;
        case TfBTwice: *diag = 1; *cross = 1; break;
        case TfBOnce: *diag = 1; *cross = 2; break;
        case TfUTwice: *diag = 1 / kEightPiSq; *cross = 1; break;
        case TfUOnce: *diag = 1 / kEightPiSq; *cross = 2; break;
        default: *diag = 1; *cross = 1; break;
    }
}

bool betatype(int t) { return t >= TfBetaTwice && t <= TfBetaBase2Once; }

}  // namespace

void reccell(CrystalDataSet& d) { reccell(d.cell, d.recip); }

void reccell(const double cell[6], double r[12]) {
    double metricg[3][3], metricinv[3][3];
    metric(cell, metricg);
    static const double ident[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    gausselim(metricg, &metricinv[0][0], ident, 3);
    double as = std::sqrt(metricinv[0][0]), bs = std::sqrt(metricinv[1][1]),
           cs = std::sqrt(metricinv[2][2]);
    r[0] = as;
    r[1] = bs;
    r[2] = cs;
    r[5] = metricinv[0][1] / (as * bs);
    r[4] = metricinv[0][2] / (as * cs);
    r[3] = metricinv[1][2] / (bs * cs);
    r[6] = as * as;
    r[7] = bs * bs;
    r[8] = cs * cs;
    r[9] = as * bs;
    r[10] = as * cs;
    r[11] = bs * cs;
}

TfValues tfconv(const CrystalDataSet& d, const AtomSite& at, int target) {
    // A fixed type reads no option; a negative one goes by the built-in options.
    return tfconv(d, at, target, TfOptions{});
}

TfValues tfconv(const CrystalDataSet& d, const AtomSite& at, int target, const TfOptions& opts) {
    TfValues out;
    int own = at.tftype;
    if (own < 0) return out;
    int t = target < 0 ? choosetarget(target, own, opts) : target;
    out.type = t;
    if (t == own) {
        if (isotype(t))
            out.iso = at.tfiso;
        else
            for (int i = 0; i < 6; ++i) out.ani[i] = at.tfaniso[i];
        return out;
    }
    const double* r = d.recip;
    // a*_i a*_j in the coefficient order 11, 22, 33, 12, 13, 23, and the
    // reciprocal cosines that belong to the cross terms 12, 13, 23.
    const double prod[6] = {r[6], r[7], r[8], r[9], r[10], r[11]};
    const double cosx[3] = {r[5], r[4], r[3]};

    bool isosrc = isotype(own);
    double b = 0, bij[6] = {0, 0, 0, 0, 0, 0};
    if (isosrc) {
        if (own == TfIsoB)
            b = at.tfiso;
        else if (own == TfIsoU)
            b = at.tfiso * kEightPiSq;
        else
            b = at.tfiso * at.tfiso * kEightPiSq;
    } else {
        double fd, fc;
        tobfactors(own, &fd, &fc);
        for (int i = 0; i < 6; ++i) {
            double v = at.tfaniso[i] * fd * (i >= 3 ? fc : 1);
            if (betatype(own)) v /= prod[i];
            bij[i] = v;
        }
    }

    if (isotype(t)) {
        if (!isosrc) {
            // A third of the trace of the tensor in Cartesian axes:
            // B = 1/3 sum_ij B_ij a*_i a*_j (a_i . a_j), whatever the cell angles.
            const double* cell = d.cell;
            const double len[3] = {r[0] * cell[0], r[1] * cell[1], r[2] * cell[2]};
            const double cosd[3] = {std::cos(cell[5]), std::cos(cell[4]), std::cos(cell[3])};
            b = (bij[0] * len[0] * len[0] + bij[1] * len[1] * len[1] + bij[2] * len[2] * len[2] +
                 2 * (bij[3] * len[0] * len[1] * cosd[0] + bij[4] * len[0] * len[2] * cosd[1] +
                      bij[5] * len[1] * len[2] * cosd[2])) /
                3;
        }
        if (t == TfIsoB)
            out.iso = b;
        else if (t == TfIsoU)
            out.iso = b / kEightPiSq;
        else
            out.iso = std::sqrt(b / kEightPiSq);
        return out;
    }

    if (isosrc) {
        bij[0] = bij[1] = bij[2] = b;
        bij[3] = b * cosx[0];
        bij[4] = b * cosx[1];
        bij[5] = b * cosx[2];
    }
    double fd, fc;
    fromb(t, &fd, &fc);
    for (int i = 0; i < 6; ++i) {
        double v = bij[i];
        if (betatype(t)) v *= prod[i];
        out.ani[i] = v * fd * (i >= 3 ? fc : 1);
    }
    return out;
}
