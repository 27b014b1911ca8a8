#include "core/sgservices.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/cellcheck.h"  // hexshape
#include "core/cellexp.h"
#include "core/helpers.h"
#include "core/sginfo.h"
#include "core/ui.h"
#include "core/xtal.h"
#include "core/powder_settings.h"
#include "core/textutil.h"  // copytext

namespace {

// Shows the error that the calls on sg recorded.
void showsgerror(const SgInfo& sg) {
    msgbox(sg.Error.failed() ? sg.Error.text : std::string("Unknown error in SgInfo"), "Message");
}

const char* symbolof(const CrystalDataSet& d) {
    switch (d.symsource) {
        case SymSourceHall: return d.hallsymbol;
        case SymSourceNumber: return d.sgnumtext;
        default: return d.hmsymbol;
    }
}

// The row of the symbol table whose Hall symbol is `hall` (blanks and
// underscores at either end ignored), or null.
const TabSgNameRow* rowofhall(const char* hall) {
    auto trim = [](std::string s) {
        for (char& c : s)
            if (c == '_') c = ' ';
        std::size_t a = s.find_first_not_of(' ');
        std::size_t b = s.find_last_not_of(' ');
        return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    };
    std::string want = trim(hall);
    for (const TabSgNameRow* r = TabSgName; r->HallSymbol && r->HallSymbol[0]; ++r)
        if (trim(r->HallSymbol) == want) return r;
    return nullptr;
}

// The label as the data set shows it: the text after the first "= " up to a
// second "=", or the whole label.
std::string labelform(const char* label, bool squeezeblanks) {
    std::string s = label;
    std::size_t eq = s.find('=');
    if (eq != std::string::npos && eq < 39) {
        s = eq + 2 <= s.size() ? s.substr(eq + 2) : std::string();
        std::size_t eq2 = s.find('=');
        if (eq2 != std::string::npos) s = s.substr(0, eq2);
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (squeezeblanks) {
        std::string out;
        for (char c : s)
            if (c != ' ') out += c;
        s = out;
    }
    return s;
}

// Operator line i of d as text without its ";" ending.
std::string linetext(const CrystalDataSet& d, int i) {
    char text[kSymLineLen + 1];
    std::memcpy(text, d.symline[i], kSymLineLen);
    text[kSymLineLen] = 0;
    for (int c = int(std::strlen(text)) - 1; c >= 2; --c)
        if (text[c] == ';') {
            text[c] = 0;
            break;
        }
    return text;
}

// The group that the operator lines of d make, with the inversion that
// acentric 0 leaves out and the centring of latcode, built silently into sg.
// Returns 0, or -1 with sg->Error set (a line that does not parse, an operator
// the library cannot hold).
int linesgroup(const CrystalDataSet& d, SgInfo* sg) {
    if (AllocSgInfoLists(sg, kMaxSym) != 0) {
        RecordSgError(sg, "Not enough memory");
        return -1;
    }
    ClearSgInfo(sg);
    for (int i = 0; i < d.nsymline && i < kMaxSym; ++i) {
        SeitzMx smx;
        if (ParseSymXYZ(linetext(d, i).c_str(), &smx, 12) != 0) {
            RecordSgError(sg, "ParseSymXYZ failed");
            return -1;
        }
        if (Add2ListSeitzMx(sg, &smx) < 0) return -1;
    }
    if (d.acentric == 0 && AddInversion(sg) < 0) return -1;
    if (d.latcode > LatP) {
        const LatticeTr* lt = LatticeFromLatcode(d.latcode);
        if (!lt) {
            RecordSgError(sg, "Error: Illegal lattice code");
            return -1;
        }
        if (AddLatticeTr(sg, lt) < 0) return -1;
    }
    return CompleteSgInfo(sg, 1) == 0 ? 0 : -1;
}

// Whether a rotation has an order of 1, 2, 3, 4 or 6 (a power up to the
// twelfth is the unit matrix); the powers of any other grow without bound and
// are given up before they could overflow.
bool finiteorder(const int R[9]) {
    static const int unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int v = 0; v < 9; ++v)
        if (std::abs(R[v]) > 100) return false;
    int p[9];
    std::memcpy(p, R, sizeof p);
    for (int k = 1; k <= 12; ++k) {
        if (std::memcmp(p, unit, sizeof unit) == 0) return true;
        int q[9];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                long long e = 0;
                for (int l = 0; l < 3; ++l) e += (long long)p[3 * i + l] * R[3 * l + j];
                if (e > 1000 || e < -1000) return false;
                q[3 * i + j] = int(e);
            }
        std::memcpy(p, q, sizeof p);
    }
    return false;
}

// The group that the operator lines of d make, closed under products, as a
// record of every operation (lattice P, the inversion and centring written
// out, the identity first), for a group the library cannot analyse (a setting
// outside the table, a larger cell holding several of the old lattice's
// translations). The reflection search then runs over the half of the index
// box that Friedel's law leaves (the triclinic region), which holds a member
// of every orbit in any setting. Returns 0, or -1 with sg->Error set.
int rawlinesgroup(const CrystalDataSet& d, SgInfo* sg) {
    std::vector<SeitzMx> ops;
    bool finite = true;
    auto add = [&](const SeitzMx& m) {
        if (!finiteorder(m.Rot)) {
            finite = false;
            return;
        }
        SeitzMx r = m;
        for (int& t : r.Tr) t = ModPositive(t, 12);
        for (const SeitzMx& q : ops)
            if (std::memcmp(q.Rot, r.Rot, sizeof r.Rot) == 0 && std::memcmp(q.Tr, r.Tr, sizeof r.Tr) == 0)
                return;
        ops.push_back(r);
    };
    const SeitzMx unit = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
    add(unit);
    for (int i = 0; i < d.nsymline && i < kMaxSym; ++i) {
        SeitzMx smx;
        if (ParseSymXYZ(linetext(d, i).c_str(), &smx, 12) != 0 || std::abs(DeterminantRotMx(smx.Rot)) != 1) {
            RecordSgError(sg, "ParseSymXYZ failed");
            return -1;
        }
        add(smx);
    }
    if (d.acentric == 0 && d.invoffset == 0) {
        SeitzMx inv = {{-1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 0, 0}};
        add(inv);
    }
    if (const LatticeTr* lt = LatticeFromLatcode(d.latcode))
        for (int v = 1; v < lt->nTrVector; ++v) {
            SeitzMx c = unit;
            for (int k = 0; k < 3; ++k) c.Tr[k] = lt->TrVector[v][k];
            add(c);
        }
    for (std::size_t i = 0; i < ops.size() && finite; ++i)
        for (std::size_t j = 0; j <= i && finite; ++j) {
            if (ops.size() > std::size_t(kMaxSym)) {
                RecordSgError(sg, "Error: Too many symmetry operations");
                return -1;
            }
            SeitzMx ab, ba;
            SeitzMxMultiply(&ops[i], &ops[j], &ab);
            SeitzMxMultiply(&ops[j], &ops[i], &ba);
            add(ab);
            add(ba);
        }
    if (!finite) {
        RecordSgError(sg, "Error: Illegal SeitzMx in list");
        return -1;
    }
    if (ops.size() > std::size_t(kMaxSym)) {
        RecordSgError(sg, "Error: Too many symmetry operations");
        return -1;
    }
    if (AllocSgInfoLists(sg, kMaxSym) != 0) {
        RecordSgError(sg, "Not enough memory");
        return -1;
    }
    ClearSgInfo(sg);
    for (const SeitzMx& m : ops) sg->ListSeitzMx[sg->ListCount++] = m;
    sg->Lattice = LatticeFromCode('P');
    sg->CentricCode = 0;
    sg->XtalSystem = XS_Triclinic;
    return 0;
}

// The group of the current set as the calculations use it. A set that carries
// its symmetry as its own operator lines (custom symmetry) is the group of
// those lines, whatever its name: the library's analysis of them when they
// make one of the table's settings, else the closed list of the lines, and P 1
// (every reflection on its own) when the lines do not make a group. Any other
// set is the group of its symbol. Returns 0, or -1 with sg->Error set.
int setgroup(const CrystalDataSet& d, SgInfo* sg) {
    if (d.symkind == SymCustom && d.nsymline > 0 && !d.cartesian) {
        if (linesgroup(d, sg) == 0 && sg->TableRow) return 0;
        FreeSgInfo(sg);
        sg->Error.clear();
        if (rawlinesgroup(d, sg) == 0) return 0;
        FreeSgInfo(sg);
        sg->Error.clear();
        return MakeSgInfo(sg, " P 1", 1, 0, 1);
    }
    return MakeSgInfo(sg, symbolof(d), d.symsource, d.volchoice, 1);
}

std::string extensionsuffix(const char* ext) {
    switch (ext ? ext[0] : 0) {
        case '1': return ":1";
        case '2': return ":2";
        case 'H': return ":H";
        case 'R': return ":R";
        default: return "";
    }
}

}  // namespace

namespace {

// The number, symbols, centric flags, lattice and point group of a looked-up
// group, stored into d (kind as for setspacegroup: the symbol of that kind is the
// caller's and is left as it is).
void storesymbols(CrystalDataSet& d, const SgInfo& sg, const TabSgNameRow* row, int kind) {
    d.sgnumber = row->SgNumber;
    if (row->Extension && row->Extension[0])
        std::snprintf(d.sgnumtext, sizeof d.sgnumtext, "%d:%s", row->SgNumber, row->Extension);
    else
        std::snprintf(d.sgnumtext, sizeof d.sgnumtext, "%d", row->SgNumber);
    if (kind != 0) {
        std::string hm = labelform(row->SgLabels, false) + extensionsuffix(row->Extension);
        copytext(d.hmsymbol, hm.c_str());
    }
    if (kind != 1) copytext(d.hallsymbol, sg.HallSymbol[0] ? sg.HallSymbol : row->HallSymbol);
    d.acentric = sg.CentricCode != 0 ? 0 : 1;
    d.invoffset = sg.InvOffOrigin ? 1 : 0;
    // The set takes the group's lattice and point group from the finished
    // lookup (the lookup itself writes nothing into a data set).
    const int letter = sg.Lattice ? sg.Lattice->Code : 'P';
    d.lattice[0] = char(letter);
    d.lattice[1] = 0;
    d.latcode = latcodeofletter(letter);
    d.pgfound = sg.PointGroupCode;
}

// The group's operators as the set's lines; false after the message when they
// do not fit.
bool storelines(CrystalDataSet& d, const SgInfo& sg) {
    d.nsymline = 0;
    d.matvalid = 0;
    for (int i = 0; i < sg.ListCount; ++i) {
        const char* xyz = RTMx2XYZ(&sg.ListSeitzMx[i], 1, 12, 0, 1, 0, ",", nullptr, 0, &sg.Error);
        if (!xyz) break;
        if (d.nsymline >= maxsym) {
            msgbox("Sginfo - more than 192 symmetry lines", "Message");
            return false;
        }
        std::snprintf(d.symline[d.nsymline++], kSymLineLen, "%s; ", xyz);
    }
    return true;
}

}  // namespace

const TabSgNameRow* symbolrow(const char* symbol, int kind) {
    SgInfo sg;
    const TabSgNameRow* row = nullptr;
    if (MakeSgInfo(&sg, symbol, kind, 0, 1) == 0) {
        row = sg.TableRow;
        if (!row && kind == 1) row = rowofhall(symbol);
    }
    FreeSgInfo(&sg);
    return row;
}

bool namessetting(const char* symbol) {
    if (std::strchr(symbol, ':')) return true;
    std::size_t n = std::strlen(symbol);
    while (n > 0 && std::isspace(static_cast<unsigned char>(symbol[n - 1]))) --n;
    if (n < 2) return false;
    const char last = char(std::toupper(static_cast<unsigned char>(symbol[n - 1])));
    return last == 'H' || last == 'R';
}

const TabSgNameRow* symbolrowoncell(const char* symbol, int kind, const double cell[6]) {
    const TabSgNameRow* row = symbolrow(symbol, kind);
    if (!row || kind == SymSourceHall || !row->Extension || row->Extension[0] != 'H' || hexshape(cell) ||
        namessetting(symbol))
        return row;
    const std::string rhombic = std::to_string(row->SgNumber) + ":R";
    return symbolrow(rhombic.c_str(), SymSourceNumber);
}

int setspacegroup(CrystalDataSet& d, const char* symbol, int kind, int volchoice, int reduced) {
    SgInfo sg;
    if (MakeSgInfo(&sg, symbol, kind, volchoice, reduced) != 0) {
        showsgerror(sg);
        FreeSgInfo(&sg);
        return 1;
    }
    const TabSgNameRow* row = sg.TableRow;
    if (!row && kind == 1) row = rowofhall(symbol);
    if (!row) {
        // A Hall symbol of a setting that the table does not hold has no number
        // or labels to give the data set.
        msgbox("Space-group symbol not found in Int. Tables list", "Message");
        FreeSgInfo(&sg);
        return 1;
    }
    storesymbols(d, sg, row, kind);

    if (!(d.nonperiodic[0] && d.nonperiodic[1] && d.nonperiodic[2])) {
        bool match;
        switch (sg.XtalSystem) {
            // A triclinic group fits every cell, whatever its shape.
            case XS_Triclinic: match = true; break;
            case XS_Monoclinic: match = d.axestype == AxesMonoclinic; break;
            case XS_Orthorhombic: match = d.axestype == AxesOrthorhombic; break;
            case XS_Tetragonal: match = d.axestype == AxesTetragonal; break;
            case XS_Trigonal: match = d.axestype == AxesHexagonal || d.axestype == AxesTrigonal; break;
            case XS_Hexagonal: match = d.axestype == AxesHexagonal; break;
            case XS_Cubic: match = d.axestype == AxesCubic; break;
            default: match = true; break;
        }
        if (!match) msgbox("Warning: space group does not match axis type", "Message");
    }

    if (sg.XtalSystem == XS_Monoclinic) {
        double right = d.cell[3] > 7 ? 90 : 1.5707963;
        int ndiff = 0;
        double angle = right;
        for (int i = 3; i < 6; ++i)
            if (std::fabs(d.cell[i] - right) > 0.00001) {
                ++ndiff;
                angle = d.cell[i];
            }
        bool allnonperiodic = d.nonperiodic[0] && d.nonperiodic[1] && d.nonperiodic[2];
        int axis = sg.UniqueAxisChar == 'x' ? 1 : sg.UniqueAxisChar == 'y' ? 0
                 : sg.UniqueAxisChar == 'z' ? 2 : -1;
        if (ndiff > 1 && !allnonperiodic) {
            msgbox("Note - more than one non-90-degree interaxial angle in monoclinic system", "Message");
        } else if (axis < 0) {
            msgbox("Error - no unique axis for monoclinic system", "Message");
        } else if (axis != d.uniqueaxis) {
            // Reported before anything is stored: the cell keeps its angles.
            msgbox("Monoclinic - Symmetry and unit cell do not agree (unique axis)", "Message");
        } else {
            d.cell[axis == 1 ? 3 : axis == 0 ? 4 : 5] = angle;
        }
    }

    bool rowrhomb = row->Extension && row->Extension[0] == 'R';
    bool axesrhomb = d.axestype == AxesTrigonal && d.rhombaxes;
    if (axesrhomb && !rowrhomb && sg.XtalSystem != XS_Triclinic)
        msgbox("Error - crystal axes are rhombohedral and space group is non-rhombohedral", "Message");
    if (rowrhomb && !axesrhomb)
        msgbox("Error - space group is rhombohedral and crystal axes are non-rhombohedral", "Message");

    bool stored = storelines(d, sg);
    FreeSgInfo(&sg);
    if (!stored) return 1;
    if (sg.Error.failed()) {
        showsgerror(sg);
        return 1;
    }
    return 0;
}

int settabulated(CrystalDataSet& d, const TabSgNameRow* row) {
    SgInfo sg;
    if (!row || MakeSgInfo(&sg, row->HallSymbol, 1, 0, 1) != 0) {
        showsgerror(sg);
        FreeSgInfo(&sg);
        return 1;
    }
    copytext(d.hallsymbol, row->HallSymbol);
    storesymbols(d, sg, row, 1);
    bool stored = storelines(d, sg);
    FreeSgInfo(&sg);
    if (!stored) return 1;
    d.symsource = SymSourceHall;
    d.symkind = SymFromSymbol;
    d.nmat = 0;
    return 0;
}

bool symmetrygiven(const CrystalDataSet& d) {
    return d.symkind == SymFromSymbol || d.symkind == SymCustom || d.nsymline > 0 || d.cartesian ||
           symbolof(d)[0] != 0;
}

namespace {

// False after the message when data set d (number set) has no symmetry at
// all: only a transformation can leave one so (a new cell for which none was
// given).
bool symmetryready(const CrystalDataSet& d, int set) {
    if (symmetrygiven(d)) return true;
    msgbox(set == 1 ? "No symmetry was given for the new cell - choose a space group for it"
                     : "No symmetry was given for the structure",
           "Message");
    return false;
}

}  // namespace

void SgRelease::operator()(SgInfo* sg) const {
    if (!sg) return;
    FreeSgInfo(sg);
    delete sg;
}

BuiltGroup sgbuild(const CrystalDataSet& d, int set) {
    if (!symmetryready(d, set)) return nullptr;
    BuiltGroup group(new SgInfo);
    if (setgroup(d, group.get()) != 0) {
        showsgerror(*group);
        return nullptr;
    }
    return group;
}

int sgabsent(const SgInfo& group, int h, int k, int l) {
    group.Error.clear();
    int r = HklAbsent(&group, h, k, l, nullptr);
    return group.Error.failed() ? -1 : r;
}

void sgfree(BuiltGroup& group) { group.reset(); }

std::optional<ReflectionList> hkllist(const CrystalDataSet& d, int set, const PowderSettings& s, int hmax, int kmax,
                                      int lmax) {
    if (!symmetryready(d, set)) return std::nullopt;
    SgInfo sg;
    if (setgroup(d, &sg) != 0) {
        showsgerror(sg);
        FreeSgInfo(&sg);
        return std::nullopt;
    }
    ReflectionList list = Simple_hklList(&sg, d.cell, s, hmax, kmax, lmax);
    FreeSgInfo(&sg);
    return list;
}

bool symmatline(CrystalDataSet& d, int i) {
    int slot = d.nmat - 1;
    if (i < 0 || i >= kMaxSym || slot < 0 || slot >= kMaxSym) return false;
    // The slot need not be terminated: at most its 32 characters are taken.
    char text[kSymLineLen + 1];
    std::memcpy(text, d.symline[i], kSymLineLen);
    text[kSymLineLen] = 0;
    for (int c = 0; c < 76 && text[c]; ++c)
        if (text[c] == ';') text[c] = ' ';
    SeitzMx smx;
    if (ParseSymXYZ(text, &smx, 12) != 0) return false;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) d.rotm(slot, r, c) = smx.Rot[r * 3 + c];
        d.trans[r][slot] = smx.Tr[r] / 12.0;
    }
    return true;
}

void symmats(CrystalDataSet& d) {
    d.nmat = 0;
    for (int i = 0; i < d.nsymline; ++i) {
        if (d.nmat + 1 > maxsym) {
            limitmsg(d.nmat, "symmetry matrices", d.nsymline - i, "operator line");
            return;
        }
        ++d.nmat;
        if (!symmatline(d, i)) {
            // The line's slot is given back, so no stale or zero matrix is used.
            --d.nmat;
            char text[64];
            std::snprintf(text, sizeof text, "Failed to parse symmetry operator number %d", i + 1);
            msgbox(text, "Message");
        }
    }
    d.nmatall = d.nmat;
    if (d.acentric == 0 && d.invoffset == 0) {
        if (2 * d.nmat > maxsym) {
            // The inverted operators do not fit the matrix table; the expansion
            // applies the inversion itself, the completed list stays short.
            limitmsg(maxsym, "symmetry matrices");
        } else {
            for (int r = 0; r < d.nmat; ++r) {
                int to = d.nmat + r;
                for (int i = 0; i < 3; ++i) {
                    for (int j = 0; j < 3; ++j) d.rotm(to, i, j) = -d.rotm(r, i, j);
                    double t = -d.trans[i][r];
                    if (t < 0) t += 1;
                    d.trans[i][to] = t;
                }
            }
            d.nmatall = 2 * d.nmat;
        }
    }
    d.matvalid = 1;
}

namespace {

bool sameRot(const CrystalDataSet& d, int a, int b, double sign) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(d.rotm(a, i, j) - sign * d.rotm(b, i, j)) > 0.001) return false;
    return true;
}

// Keeps the lines not marked, in their order.
void keeplines(CrystalDataSet& d, const bool* marked) {
    int n = 0;
    for (int i = 0; i < d.nsymline; ++i)
        if (!marked[i]) {
            if (n != i) std::memcpy(d.symline[n], d.symline[i], kSymLineLen);
            ++n;
        }
    d.nsymline = n;
    d.matvalid = 0;
}

}  // namespace

bool symreduce(CrystalDataSet& d, int centring, int inversion) {
    // Kept whole until every question is answered; a question left restores it.
    auto before = std::make_unique<CrystalDataSet>(d);
    auto stop = [&] {
        d = *before;
        return false;
    };
    symmats(d);
    bool changed = false;
    if (centring) {
        struct Kind {
            char letter;
            int code;
            int nvec;
            double v[3][3];
        };
        const double t1 = 1.0 / 3, t2 = 2.0 / 3;
        const Kind kinds[] = {
            {'F', 5, 3, {{0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}}},
            {'R', 7, 2, {{t2, t1, t1}, {t1, t2, t2}}},
            {'A', 2, 1, {{0, 0.5, 0.5}}},
            {'B', 3, 1, {{0.5, 0, 0.5}}},
            {'C', 4, 1, {{0.5, 0.5, 0}}},
            {'I', 6, 1, {{0.5, 0.5, 0.5}}},
        };
        int n = d.nmat;
        // Lines and matrices correspond one to one only when every line parsed.
        if (n == d.nsymline) {
            for (const Kind& k : kinds) {
                bool marked[kMaxSym] = {};
                bool found[3] = {};
                bool ok = true;
                for (int t = 0; t < n && ok; ++t) {
                    if (marked[t]) continue;
                    bool any = false;
                    for (int l = t + 1; l < n; ++l) {
                        if (!sameRot(d, t, l, 1)) continue;
                        for (int v = 0; v < k.nvec; ++v) {
                            bool match = true;
                            for (int c = 0; c < 3 && match; ++c) {
                                double diff = d.trans[c][t] - d.trans[c][l];
                                if (diff > 1) diff -= 1;
                                if (diff < 0) diff += 1;
                                if (std::fabs(diff - k.v[v][c]) > 0.01) match = false;
                            }
                            if (match) {
                                marked[l] = true;
                                found[v] = true;
                                any = true;
                            }
                        }
                    }
                    if (!any) ok = false;
                }
                for (int v = 0; v < k.nvec && ok; ++v) ok = found[v];
                if (!ok) continue;
                std::string q = std::string(1, k.letter) +
                                " lattice centering detected - do you want to remove extra operators?";
                Answer a = askbox(q, "", Buttons::YesNo);
                if (a == Answer::Cancel) return stop();
                if (a != Answer::Yes) continue;
                keeplines(d, marked);
                d.hmsymbol[0] = k.letter;
                d.lattice[0] = k.letter;
                d.lattice[1] = 0;
                d.latcode = k.code;
                changed = true;
                break;
            }
        }
    }
    symmats(d);
    if (inversion && d.nmat == d.nsymline) {
        int n = d.nmat;
        bool marked[kMaxSym] = {};
        bool ok = true;
        for (int t = 0; t < n && ok; ++t) {
            if (marked[t]) continue;
            bool partner = false;
            for (int l = t + 1; l < n && !partner; ++l) {
                if (marked[l]) continue;
                bool same = true;
                for (int c = 0; c < 3 && same; ++c)
                    if (std::fabs(d.trans[c][t] - d.trans[c][l]) > 0.001) same = false;
                if (same && sameRot(d, t, l, -1)) {
                    marked[l] = true;
                    partner = true;
                }
            }
            if (!partner) ok = false;
        }
        Answer a = ok ? askbox("Inversion center detected - do you want to remove extra operators?", "",
                               Buttons::YesNo)
                      : Answer::No;
        if (a == Answer::Cancel) return stop();
        if (a == Answer::Yes) {
            keeplines(d, marked);
            d.acentric = 0;
            changed = true;
        }
    }
    // The matrices always describe the lines as they now stand.
    if (changed) symmats(d);
    return true;
}

namespace {

// The change of basis a' = -a, b' = -b, c' = c applied to an operation: the
// rotation turned by the two-fold axis along c, the translation with it.
// It takes the reverse setting of an R group on hexagonal axes (centring
// 1/3 2/3 1/3) to the obverse one of the table, and back.
SeitzMx turnedaboutc(const SeitzMx& m) {
    static const int p[3] = {-1, -1, 1};
    SeitzMx t;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) t.Rot[3 * i + j] = p[i] * m.Rot[3 * i + j] * p[j];
        t.Tr[i] = ModPositive(p[i] * m.Tr[i], 12);
    }
    return t;
}

// The group of the operator lines of d, with the inversion and centring the
// set adds, completed into sg (reduced); each operation first passes through
// change when given. Returns 0; -1 with sg->Error set, or -2 after the
// message of a line that does not parse or cannot be added.
int xyzgroup(const CrystalDataSet& d, SgInfo* sg, SeitzMx (*change)(const SeitzMx&)) {
    if (AllocSgInfoLists(sg, kMaxSym) != 0) {
        RecordSgError(sg, "Not enough memory");
        return -1;
    }
    ClearSgInfo(sg);
    for (int i = 0; i < d.nsymline; ++i) {
        const std::string text = linetext(d, i);
        SeitzMx smx;
        if (ParseSymXYZ(text.c_str(), &smx, 12) != 0) {
            msgbox("ParseSymXYZ failed", "Message");
            return -2;
        }
        if (change) smx = change(smx);
        if (Add2ListSeitzMx(sg, &smx) < 0) {
            msgbox("Add2ListSeitzMx failed", "Message");
            return -2;
        }
    }
    if (d.acentric == 0 && AddInversion(sg) < 0) return -1;
    if (d.latcode > LatP) {
        const LatticeTr* lt = LatticeFromLatcode(d.latcode);
        if (!lt) RecordSgError(sg, "Error: Illegal lattice code");
        if (!lt || AddLatticeTr(sg, lt) < 0) return -1;
    }
    return CompleteSgInfo(sg, 1) != 0 ? -1 : 0;
}

}  // namespace

bool sgfromxyz(CrystalDataSet& d, bool* stopped) {
    if (stopped) *stopped = false;
    if (d.nsymline > 0 && !symreduce(d, 1, 1)) {
        if (stopped) *stopped = true;
        return false;
    }
    SgInfo sg;
    auto fail = [&](bool show) {
        if (show) showsgerror(sg);
        FreeSgInfo(&sg);
        return false;
    };
    if (int r = xyzgroup(d, &sg, nullptr); r != 0) return fail(r == -1);
    const TabSgNameRow* row = sg.TableRow;
    // An R group on hexagonal axes in the reverse setting is no row of the
    // table; it is named after the obverse row it turns into, with the change
    // of basis, as "R-3m:H (-a,-b,c)".
    bool reverse = false;
    if (!row && sg.Lattice && sg.Lattice->Code == 'T') {
        SgInfo turned;
        if (xyzgroup(d, &turned, turnedaboutc) == 0 && turned.TableRow && turned.TableRow->Extension &&
            turned.TableRow->Extension[0] == 'H') {
            row = turned.TableRow;
            reverse = true;
        }
        FreeSgInfo(&turned);
    }
    if (!row) {
        msgbox("Unable to assign space-group symbols", "Message");
        row = &TabSgName[0];
    }
    d.invoffset = 0;
    if (sg.InvOffOrigin) {
        msgbox("Off-origin inversion detected", "Message");
        d.invoffset = 1;
    }
    // The centric flag says whether the lines are completed by the inversion
    // at the origin, not whether the group holds one: a list that holds
    // -x,-y,-z among its lines (the user kept it whole) is complete with the
    // flag clear, and one completed by the flag holds the inversion. Either
    // way the flag agrees with the lines, so there is nothing to report.
    // The lines are sound when, with the centring and inversion the set adds
    // to them, they make each operation of the group once: the representative
    // lines of a lattice and centric flag, or every operation listed.
    const LatticeTr* added = d.latcode > LatP ? LatticeFromLatcode(d.latcode) : nullptr;
    const int made = d.nsymline * (added ? added->nTrVector : 1) * (d.acentric == 0 ? 2 : 1);
    if (made != sg.OrderWithLattice)
        msgbox("Space-group symmetry operations apparently invalid", "Message");

    d.pgfound = sg.PointGroupCode;
    std::string hm = labelform(row->SgLabels, true);
    d.sgnumber = row->SgNumber;
    if (reverse) {
        copytext(d.hallsymbol, (std::string(row->HallSymbol) + " (-x,-y,z)").c_str());
        std::snprintf(d.sgnumtext, sizeof d.sgnumtext, "%d", row->SgNumber);
        hm += extensionsuffix(row->Extension) + " (-a,-b,c)";
    } else {
        copytext(d.hallsymbol, row->HallSymbol);
        if (row->Extension && row->Extension[0])
            std::snprintf(d.sgnumtext, sizeof d.sgnumtext, "%d:%s", row->SgNumber, row->Extension);
        else
            std::snprintf(d.sgnumtext, sizeof d.sgnumtext, "%d", row->SgNumber);
        hm += extensionsuffix(row->Extension);
    }
    copytext(d.hmsymbol, hm.c_str());
    FreeSgInfo(&sg);
    return true;
}
