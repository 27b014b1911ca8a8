// Fixed-column fields, cell edges and explicit operator lists of the
// refinement-program and ORTEP files.
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/cellexp.h"  // centrings
#include "core/lines.h"    // decimaltext
#include "core/xtal.h"
#include "formats/rietveld.h"
#include "formats/symgroup.h"  // symgroup: the operators of explicit listings

namespace {
bool endofline(char c) { return c == 0 || c == '\n' || c == '\r'; }
}  // namespace

std::string columns(const char* line, int from, int width) {
    std::string out;
    if (!line || from < 1 || width < 1) return out;
    int i = 0;
    while (i < from - 1 && !endofline(line[i])) ++i;
    if (i < from - 1) return out;
    for (int k = 0; k < width && !endofline(line[i + k]); ++k) out += line[i + k];
    return out;
}

std::string trimmedfield(const char* line, int from, int width) {
    std::string s = columns(line, from, width);
    std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    std::size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

bool colreal(const char* line, int from, int width, double& value) {
    // Only a decimal number whole: no names such as "nan", no hexadecimal forms.
    return decimaltext(trimmedfield(line, from, width), value);
}

bool countfits(long long count) { return count <= INT_MAX - 10 && count >= INT_MIN; }

int prealloc(int count) {
    constexpr int kMostAhead = 100000;
    return count > kMostAhead ? kMostAhead : count;
}

bool edgematrix(double a, double b, double c, double alpha, double beta, double gamma, double rad,
                double m[3][3]) {
    double ca = std::cos(alpha * rad), cb = std::cos(beta * rad), cg = std::cos(gamma * rad);
    double sg = std::sin(gamma * rad);
    double root = 1 + 2 * ca * cb * cg - ca * ca - cb * cb - cg * cg;
    if (sg == 0 || !(root > 0)) return false;
    const double r[3][3] = {{a, 0, 0}, {b * cg, b * sg, 0}, {c * cb, c * (ca - cb * cg) / sg, c * std::sqrt(root) / sg}};
    std::memcpy(m, r, sizeof r);
    return true;
}

std::string fitfield(double value, int width, int decimals) {
    char buf[400];
    for (int d = decimals; d >= 0; --d) {
        std::snprintf(buf, sizeof buf, "%*.*f", width, d, value);
        if (int(std::strlen(buf)) <= width) return buf;
    }
    return buf;
}

namespace {
double reduced(double t) {
    if (!std::isfinite(t)) return 0;
    if (t > 0.99999 || t < -0.00001) t -= std::floor(t);
    while (t > 0.99999) t -= 1;
    while (t < -0.00001) t += 1;
    return t;
}
}  // namespace

std::vector<ExplicitOp> explicitops(const CrystalDataSet& d) {
    std::vector<ExplicitOp> ops;
    // The whole group the set uses, the identity first; a list that makes no
    // group is written as its matrices make it.
    const SymGroup group = symgroup(d);
    if (group.ok) {
        const std::size_t identity = group.reps.empty() ? 0 : group.reps[0];
        std::vector<std::size_t> order{identity};
        for (std::size_t k = 0; k < group.ops.size(); ++k)
            if (k != identity) order.push_back(k);
        for (std::size_t k : order) {
            ExplicitOp op;
            for (int p = 0; p < 3; ++p) {
                for (int c = 0; c < 3; ++c) op.r[p][c] = group.ops[k].Rot[3 * p + c];
                op.t[p] = group.ops[k].Tr[p] / 12.0;
            }
            ops.push_back(op);
        }
        return ops;
    }
    const double (*vectors)[3] = nullptr;
    const int ncent = centrings(d.latcode, &vectors);
    for (int i = 0; i < d.nmat && i < kMaxSym; ++i)
        for (int v = 0; v < ncent; ++v)
            for (int s = 1; s >= (d.acentric == 0 ? -1 : 1); s -= 2) {
                ExplicitOp op;
                for (int p = 0; p < 3; ++p) {
                    for (int c = 0; c < 3; ++c) op.r[p][c] = s * d.rotm(i, p, c);
                    op.t[p] = reduced(s * d.trans[p][i] + vectors[v][p]);
                }
                // A list that holds the centring or the inversion written out
                // gives some operators twice: each is written once.
                bool seen = false;
                for (const ExplicitOp& o : ops) {
                    bool same = true;
                    for (int p = 0; p < 3 && same; ++p) {
                        same = std::fabs(o.t[p] - op.t[p]) < 1e-4;
                        for (int c = 0; c < 3 && same; ++c) same = o.r[p][c] == op.r[p][c];
                    }
                    seen = seen || same;
                }
                if (!seen) ops.push_back(op);
            }
    return ops;
}
