#include "core/finish.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/build.h"
#include "core/cellcheck.h"  // hexshape, hexwarning, rhombnear
#include "core/constants.h"  // kProgDegree
#include "core/cellexp.h"
#include "core/contacts.h"  // shortestcontact
#include "core/defs.h"
#include "core/elements.h"  // elementno, namedelement, elementsymbol, typescatno
#include "core/import_options.h"
#include "core/originchoice.h"  // originchoice, namesorigin
#include "core/sgservices.h"
#include "core/sginfo.h"  // TabSgNameRow
#include "core/transform_settings.h"
#include "core/ui.h"
#include "core/textutil.h"  // copytext, squeeze
#include "core/matrix.h"  // inv3
#include "core/elements.h"  // elementsymbol

namespace {

// Sites named in the message on occupancies above one, at most.
constexpr std::size_t kNamedOverOne = 10;

// Makes d the space group P 1 of Cartesian atoms as a whole: symbols, number,
// lattice, the one identity line ("X,Y,Z; "), acentric, no operator matrices.
// Unlike the dialogs' P1 default (setp1default, dialogs/symdefault.h) it leaves
// the symmetry choice (table entry, symbol source, kind) as the reader set it.
void setp1cartesian(CrystalDataSet& d) {
    copytext(d.hmsymbol, "P1");
    copytext(d.hallsymbol, "P 1");
    copytext(d.sgnumtext, "1");
    copytext(d.pgschoen, "C1");
    copytext(d.pgsymbol, "1");
    copytext(d.lattice, "P");
    d.sgnumber = 1;
    d.latcode = LatP;
    d.nsymline = 1;
    copytext(d.symline[0], "X,Y,Z; ");
    d.acentric = 1;
    d.invoffset = 0;
    d.nmat = 0;
    d.matvalid = 0;
}

bool diagonal_not_unit(const double m[3][3]) {
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(m[i][i] - 1) > postol)) return false;
    return true;
}

// Prepares the transformation from Cartesian to crystal coordinates: the
// fractionalisation matrix is inverted in place, xf's xmat becomes the inverse
// and its pretrans the translations. A singular matrix is reported and left as
// it was.
bool setupcartesian(Document& doc, TransformSettings& xf, double mat[3][3], const double tr[3],
                    const char* hmsymbol) {
    if (!inv3(mat)) {
        msgbox("The Cartesian-crystal conversion matrix is singular - no transformation set up",
               "Message");
        return false;
    }
    std::memcpy(xf.xmat, mat, sizeof xf.xmat);
    for (int i = 0; i < 3; ++i) xf.pretrans[i] = tr[i];
    copytext(doc.xtal[1].hmsymbol, hmsymbol);
    // The atoms stay Cartesian in data set 0: its symmetry is P1, whatever the
    // file's group, which the transformed set takes.
    setp1cartesian(doc.xtal[0]);
    doc.xtal[1].symkind = SymFromSymbol;
    return true;
}

// Whether some operator line, as symmats parsed it, is a pure translation
// other than a whole cell: a centring vector listed with the operators.
bool linescentred(const CrystalDataSet& d) {
    for (int k = 0; k < d.nmat; ++k) {
        bool unit = true;
        for (int i = 0; i < 3 && unit; ++i)
            for (int j = 0; j < 3 && unit; ++j) unit = std::fabs(d.rotm(k, i, j) - (i == j ? 1 : 0)) < 0.001;
        if (!unit) continue;
        for (int i = 0; i < 3; ++i) {
            const double t = d.trans[i][k] - std::floor(d.trans[i][k]);
            if (t > 0.001 && t < 0.999) return true;
        }
    }
    return false;
}

// The cell as a message names it: edges, and angles in degrees.
std::string celltext(const double cell[6]) {
    const double f = cell[3] < 7 ? 1 / kProgDegree : 1;
    char t[128];
    std::snprintf(t, sizeof t, "%.4f %.4f %.4f %.3f %.3f %.3f", cell[0], cell[1], cell[2], cell[3] * f,
                  cell[4] * f, cell[5] * f);
    return t;
}

// A symbol of the group the file gives: its kind (SymSourceHall, SymSourceHM,
// SymSourceNumber) and its text.
struct GivenSymbol {
    int kind;
    std::string text;
};

// The symbols the file gives, in the order they are tried: Hall symbol,
// Hermann-Mauguin symbol, number. A number outside the tables (0 is none) is
// named and refused as a symbol that names no group is.
std::vector<GivenSymbol> givensymbols(const CrystalDataSet& d) {
    std::vector<GivenSymbol> given;
    if (d.hallsymbol[0]) given.push_back({SymSourceHall, d.hallsymbol});
    if (d.hmsymbol[0]) given.push_back({SymSourceHM, d.hmsymbol});
    if (d.sgnumber != 0) given.push_back({SymSourceNumber, d.sgnumtext});
    return given;
}

// No symbol and no operators: said, and the set is P1 itself (the identity
// operator, acentric), so that expansion, bonds and patterns have the
// symmetry they need.
void nosymbolp1(CrystalDataSet& d) {
    msgbox("Insufficient information to assign symmetry - default P1 will be used", "Message");
    copytext(d.hmsymbol, "P1");
    copytext(d.hallsymbol, "P 1");
    copytext(d.sgnumtext, "1");
    d.nsymline = 1;
    copytext(d.symline[0], "X,Y,Z; ");
    d.acentric = 1;
    d.invoffset = 0;
    d.matvalid = 0;
}

// A given symbol as the messages name it.
std::string symbolname(const GivenSymbol& g) {
    return g.kind == SymSourceNumber ? "Space-group number " + g.text : "Space-group symbol '" + g.text + "'";
}

// What cannot be set up: the file's operators where it has them (said, and
// useoperators set; true), else the import is refused (false).
bool refusesymbol(const ImportHeader& h, bool& useoperators, const std::string& why) {
    if (h.hasops) {
        msgbox(why + " - the file's symmetry operators are used", "Message");
        useoperators = true;
        return true;
    }
    msgbox(why + " - file not imported", "Error");
    return false;
}

// The axes a row names itself, when it does: 'H' or 'R', else 0.
char rowaxes(const TabSgNameRow* r, const GivenSymbol& g) {
    if (!r->Extension || (r->Extension[0] != 'H' && r->Extension[0] != 'R')) return '\0';
    if (r->Extension[0] == 'R' || g.kind == SymSourceHall || namessetting(g.text.c_str())) return r->Extension[0];
    return '\0';
}

// Whether the axes a row names fit the cell (any row fits a file of no cell).
bool rowfits(const CrystalDataSet& d, const ImportHeader& h, const TabSgNameRow* r, const GivenSymbol& g) {
    if (!h.cellfound) return true;
    const char axes = rowaxes(r, g);
    return axes == 'H' ? hexshape(d.cell) : axes == 'R' ? !hexshape(d.cell) : true;
}

std::string axesword(const TabSgNameRow* r, const GivenSymbol& g) {
    return std::string(rowaxes(r, g) == 'H' ? "hexagonal" : "rhombohedral");
}

// The first given symbol that names a setting of the table fitting the cell
// (row, given[used]); and the first that names one that does not fit
// (unfitrow, given[unfit]; unfit is given.size() when none).
struct SymbolRows {
    const TabSgNameRow* row = nullptr;
    const TabSgNameRow* unfitrow = nullptr;
    std::size_t used = 0, unfit = 0;
};

SymbolRows findsymbolrow(const CrystalDataSet& d, const ImportHeader& h, const std::vector<GivenSymbol>& given) {
    SymbolRows found;
    found.unfit = given.size();
    for (; found.used < given.size(); ++found.used) {
        found.row = symbolrow(given[found.used].text.c_str(), given[found.used].kind);
        if (found.row && rowfits(d, h, found.row, given[found.used])) break;
        if (found.row && !found.unfitrow) {
            found.unfitrow = found.row;
            found.unfit = found.used;
        }
        found.row = nullptr;
    }
    return found;
}

// Says which symbol is used instead of the first, when it is another.
void sayinstead(const CrystalDataSet& d, const std::vector<GivenSymbol>& given, const SymbolRows& found, int kind) {
    if (found.used == 0) return;
    const std::string instead = (kind == SymSourceNumber ? "number " + given[found.used].text
                                                         : "'" + given[found.used].text + "'") +
                                " used instead";
    if (found.unfit == 0)
        msgbox(symbolname(given[0]) + " is for " + axesword(found.unfitrow, given[0]) + " axes and the cell (" +
                   celltext(d.cell) + ") is not " + axesword(found.unfitrow, given[0]) + " - " + instead,
               "Message");
    else
        msgbox(symbolname(given[0]) + " not found in Int. Tables list - " + instead, "Message");
}

// An R group named without its axes on a cell that is not hexagonal takes
// the rhombohedral setting (its symbol or number named ":R"; kind becomes
// SymSourceNumber where the symbol cannot say it): false when the cell is not
// rhombohedral either, which is refused.
bool takerhombohedral(CrystalDataSet& d, const ImportHeader& h, const TabSgNameRow* row, const GivenSymbol& g,
                      int& kind, bool& useoperators, bool& refused) {
    if (!rhombnear(d.cell)) {
        refused = !refusesymbol(h, useoperators,
                                symbolname(g) + " is an R group and the cell (" + celltext(d.cell) +
                                    ") is neither hexagonal nor rhombohedral");
        return false;
    }
    const std::string rsymbol = std::string(d.hmsymbol) + ":R";
    if (kind == SymSourceHM && rsymbol.size() < sizeof d.hmsymbol && symbolrow(rsymbol.c_str(), 0)) {
        copytext(d.hmsymbol, rsymbol.c_str());
    } else {
        kind = SymSourceNumber;
        std::snprintf(d.sgnumtext, sizeof d.sgnumtext, "%d:R", row->SgNumber);
    }
    return true;
}

// A bare symbol of a group with two origin choices takes the choice that the
// atoms' positions show (originchoice), said with why; the other choice than
// the table's is named by its setting code (kind becomes SymSourceNumber
// where the symbol cannot say it).
void takeorigin(CrystalDataSet& d, const ImportHeader& h, const TabSgNameRow* row, const GivenSymbol& g,
                const AtomSite* atoms, int natoms, int& kind) {
    const OriginChoice oc = originchoice(row, atoms, natoms, h.cellfound ? d.cell : nullptr);
    if (!oc.choice) return;
    msgbox(symbolname(g) + " has two origin choices and the file names neither - origin choice " +
               std::to_string(oc.choice) + " is taken: " + oc.why,
           "Message");
    // The choice the table takes for the bare symbol needs no name; the other
    // is named by its setting code.
    if (oc.row == row) return;
    const std::string named1 = g.text + ":" + std::to_string(oc.choice);
    if (kind == SymSourceHM && named1.size() < sizeof d.hmsymbol) {
        copytext(d.hmsymbol, named1.c_str());
    } else {
        kind = SymSourceNumber;
        std::snprintf(d.sgnumtext, sizeof d.sgnumtext, "%d:%d", row->SgNumber, oc.choice);
    }
}

// The space group from the symbols the file gives, tried in the order Hall
// symbol, Hermann-Mauguin symbol, number: the first that names a setting of
// the symbol table and fits the cell is set up. An R group named without its
// axes (by an H-M symbol or a number) is on hexagonal axes in the table; on
// every cell that is not hexagonal it takes the rhombohedral setting, and on
// a cell that is neither hexagonal nor rhombohedral it makes no crystal. A
// symbol that names hexagonal axes (a Hall symbol, ":H") fits only a
// hexagonal cell, one that names rhombohedral axes only a cell that is not
// hexagonal; another symbol of the file that fits is taken in its place.
//
// When no symbol names a group, the file's operator lines are used when it
// has them (useoperators is set); otherwise the import is refused with one
// message naming the symbol (false): a structure without its symmetry is
// another crystal. A group is never set up with an error of axes: the
// import is refused instead.
//
// A bare symbol (or number) of a group with two origin choices takes the
// choice that the atoms' positions show (originchoice), said with why; the
// table's default, origin choice 2, in a format that puts the origin at the
// centre of symmetry (origin2).
bool symbolbranch(CrystalDataSet& d, const ImportHeader& h, const AtomSite* atoms, int natoms, bool origin2,
                  bool& useoperators) {
    std::snprintf(d.sgnumtext, sizeof d.sgnumtext, "%d", d.sgnumber);
    if (d.hmsymbol[0]) squeeze(d.hmsymbol, true, true, false, 16);
    const std::vector<GivenSymbol> given = givensymbols(d);
    if (given.empty() && h.hasops) {
        // No symbol to prefer: the file's operators are its symmetry.
        useoperators = true;
        return true;
    }
    if (given.empty()) {
        nosymbolp1(d);
        return true;
    }
    const SymbolRows found = findsymbolrow(d, h, given);
    if (!found.row && found.unfitrow)
        return refusesymbol(h, useoperators,
                            symbolname(given[found.unfit]) + " is for " + axesword(found.unfitrow, given[found.unfit]) +
                                " axes and the cell (" + celltext(d.cell) + ") is not " +
                                axesword(found.unfitrow, given[found.unfit]));
    if (!found.row) {
        if (h.hasops) {
            msgbox(symbolname(given[0]) + " not found in Int. Tables list - the file's symmetry operators are used",
                   "Message");
            useoperators = true;
            return true;
        }
        msgbox(symbolname(given[0]) + " not found in Int. Tables list - file not imported", "Error");
        return false;
    }
    const TabSgNameRow* row = found.row;
    const GivenSymbol& used = given[found.used];
    int kind = used.kind;
    sayinstead(d, given, found, kind);
    const bool hexsetting = row->Extension && row->Extension[0] == 'H';
    bool rhombic = row->Extension && row->Extension[0] == 'R';
    if (hexsetting && kind != SymSourceHall && h.cellfound && !hexshape(d.cell) &&
        (kind == SymSourceNumber || !namessetting(d.hmsymbol))) {
        bool refused = false;
        if (!takerhombohedral(d, h, row, used, kind, useoperators, refused)) return !refused;
        rhombic = true;
    }
    if (hexsetting && !rhombic && h.cellfound) {
        // The hexagonal setting on a cell that is hexagonal only within one
        // per cent and one degree: taken so, on hexagonal axes, and said.
        const std::string warning = hexwarning(d.cell);
        if (!warning.empty()) {
            msgbox(warning, "Warning", MsgIcon::Warning);
            d.axestype = AxesHexagonal;
            d.rhombaxes = 0;
        }
    }
    if (rhombic) {
        // The rhombohedral setting on a cell that is rhombohedral within a
        // degree: its axes are rhombohedral, its lattice primitive.
        d.axestype = AxesTrigonal;
        d.rhombaxes = 1;
        copytext(d.lattice, "P");
        d.latcode = LatP;
    } else if (d.axestype == AxesTrigonal && d.rhombaxes && row->SgNumber > 2) {
        // Any other group on rhombohedral axes makes no crystal.
        return refusesymbol(h, useoperators,
                            symbolname(used) + " is not rhombohedral and the cell (" + celltext(d.cell) +
                                ") is rhombohedral");
    }
    if (kind != SymSourceHall && !origin2 && !namesorigin(used.text.c_str()))
        takeorigin(d, h, row, used, atoms, natoms, kind);
    d.symsource = kind;
    return assignsg(d, kind);
}

// Atoms that nothing in their file gives an element (a label such as Lp or
// X1 without a type symbol): they stay as read, without one, and one message
// names them, so that none passes for an element it is not.
void reportnoelement(const Document& doc) {
    constexpr std::size_t kNamed = 10;
    std::vector<std::string> labels;
    int count = 0;
    const AtomSite* const end = doc.inat[0].data() + doc.inat[0].size();
    for (const AtomSite* at = doc.inat[0].data(); at != end; ++at) {
        if (end - at > kRecordsAhead) __builtin_prefetch(&at[kRecordsAhead].type);
        const AtomSite& a = *at;
        if (a.type >= 1) continue;
        ++count;
        if (labels.size() < kNamed) labels.push_back(a.label[0] ? a.label : "(no label)");
    }
    if (count == 0) return;
    // The labels as the other import notes name them: all of a short list,
    // the first ten of a long one.
    std::string named;
    for (std::size_t k = 0; k < labels.size(); ++k)
        named += (k == 0 ? "" : std::size_t(count) == labels.size() && k + 1 == labels.size() ? " and " : ", ") +
                 labels[k];
    if (std::size_t(count) > labels.size()) named += ", ...";
    msgbox(std::to_string(count) + (count == 1 ? " atom names no element and is" : " atoms name no element and are") +
               " imported without one: " + named,
           "Message");
}

// An atom whose element the first two letters of its label give, the file
// naming none and the two letters of one case (an ORTEP card's HO2:
// holmium), is the element of its first
// letter alone (hydrogen) when as the two-letter element it would stand
// closer to another atom than the two can (shortestcontact) and as the
// one-letter element it would not: the hydrogen of O2, 0.96 A away, is no
// holmium. Atoms whose occupancies add up to at most one may be alternatives
// and are no contact. Said once, naming the atoms.
void labelcontacts(Document& doc) {
    CrystalDataSet& d = doc.xtal[0];
    AtomList& atoms = doc.inat[0];
    const int n = doc.natoms(0);
    std::vector<std::string> said;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        AtomSite& a = atoms[std::size_t(i)];
        const std::string label(a.label, strnlen(a.label, sizeof a.label));
        // A label whose two letters are of one case (HO2, CA): the case does
        // not say whether the second letter belongs to the symbol, as it does
        // in Ho2 or Ca1.
        if (a.nocc > 1 || label.size() < 2 || !std::isalpha(static_cast<unsigned char>(label[0])) ||
            !std::isalpha(static_cast<unsigned char>(label[1])) ||
            bool(std::isupper(static_cast<unsigned char>(label[0]))) !=
                bool(std::isupper(static_cast<unsigned char>(label[1]))))
            continue;
        // Only an element the label gave: a type the file names stays.
        if (!elementfromlabel(a.label, sizeof a.label)) continue;
        const int two = a.type;
        const int one = elementno((std::string(" ") + label[0]).c_str());
        if (two < 1 || two != elementno(label.c_str()) || one < 1 || one == two) continue;
        if (!d.cartesian && !d.matvalid) {
            d.nmat = 0;
            symmats(d);
        }
        const double occ = a.occ[0].sof;
        bool against = false, allowed = true;
        std::string near;
        double apart = 0, limit = 0;
        for (int j = 0; j < n && allowed; ++j) {
            const AtomSite& b = atoms[std::size_t(j)];
            double bocc = 0;
            for (int k = 0; k < std::clamp(b.nocc, 1, kMaxOcc); ++k) bocc += b.occ[k].sof;
            if (b.type < 1 || !(occ + bocc > 1)) continue;
            const double astwo = shortestcontact(two, b.type), asone = shortestcontact(one, b.type);
            if (!(astwo > 0) || !(asone > 0)) continue;
            const double dist = nearestimage(d, a.xyz, b, j == i, std::max(astwo, asone));
            if (dist < asone) allowed = false;
            if (dist < astwo && !against) {
                against = true;
                near = std::string(b.label, strnlen(b.label, sizeof b.label));
                apart = dist;
                limit = astwo;
            }
        }
        if (!against || !allowed) continue;
        a.type = one;
        a.occ[0].type = one;
        copytext(a.occ[0].element, elementsymbol(one));
        a.occ[0].scatno = typescatno(one);
        ++count;
        if (said.size() == 10) continue;
        char t[160];
        std::snprintf(t, sizeof t, "%s is %s, not %s (%.2f A from %s, closer than %.2f A)", label.c_str(),
                      elementsymbol(one), elementsymbol(two), apart, near.empty() ? "another atom" : near.c_str(),
                      limit);
        said.push_back(t);
    }
    if (said.empty()) return;
    std::string text = "The first two letters of a label name an element that no atom could be so close to - the first "
                       "letter's element is taken: ";
    for (std::size_t k = 0; k < said.size(); ++k) text += (k ? "; " : "") + said[k];
    if (count > int(said.size())) text += "; and " + std::to_string(count - int(said.size())) + " more";
    msgbox(text, "Message");
}

// Says, once, the atoms whose images the expansion takes as one position
// (kNearImage): each with its images, how far apart they lay at most, and the
// positions they make.
void saynearimages(const Document& doc, const std::vector<NearImages>& near) {
    if (near.empty()) return;
    constexpr std::size_t kNamed = 10;
    char apart[16];
    std::snprintf(apart, sizeof apart, "%.2f", kNearImage);
    std::string text = std::string("Images of one atom closer than ") + apart +
                       " A whose occupancies add up to more than one cannot all be present - each such group is "
                       "one position, at their mean, where the atom is placed: ";
    std::size_t shown = 0;
    for (const NearImages& n : near) {
        if (n.atom < 0 || n.atom >= doc.natoms(0)) continue;
        if (shown == kNamed) {
            text += "; and " + std::to_string(near.size() - shown) + " more";
            break;
        }
        const AtomSite& a = doc.inat[0][std::size_t(n.atom)];
        std::string name(a.label, strnlen(a.label, sizeof a.label));
        if (name.empty()) name = "atom " + std::to_string(n.atom + 1);
        std::snprintf(apart, sizeof apart, "%.3f", n.apart);
        const int positions = a.mult;
        text += (shown ? "; " : "") + name + " (" + std::to_string(positions + n.merged) + " images up to " + apart +
                " A apart in " + std::to_string(positions) + (positions == 1 ? " position)" : " positions)");
        ++shown;
    }
    if (shown) msgbox(text, "Message");
}

// Atoms whose element comes from their label's first letter alone, the first
// two letters naming none (Ob1 oxygen, HN1 hydrogen): a reading by
// convention, said once naming them and the element taken, so that none
// passes unsaid for an element it may not be. Those that the reader left out
// since are not named.
void reportfirstletter(const Document& doc) {
    constexpr std::size_t kNamed = 10;
    std::vector<std::string> named;
    int count = 0;
    const auto& noted = firstletterlabels();
    if (noted.empty()) return;
    std::set<std::pair<std::string, int>> kept;
    for (const AtomSite& a : doc.inat[0]) kept.emplace(std::string(a.label, strnlen(a.label, sizeof a.label)), a.type);
    for (const auto& [label, type] : noted) {
        if (!kept.count({label, type})) continue;
        ++count;
        if (named.size() < kNamed) named.push_back(label + " " + elementsymbol(type));
    }
    if (count == 0) return;
    std::string list;
    for (std::size_t k = 0; k < named.size(); ++k) list += (k == 0 ? "" : ", ") + named[k];
    if (std::size_t(count) > named.size()) list += ", ...";
    msgbox(std::to_string(count) + (count == 1 ? " atom takes" : " atoms take") +
               " the element of its label's first letter (its first two letters name none): " + list,
           "Message");
}

// A number as the over-one message gives it: up to six significant digits.
std::string occtext(double v) {
    char t[32];
    std::snprintf(t, sizeof t, "%.6g", v);
    return t;
}

// Says, once, every site whose occupancies add up to more than one after the
// reading (a crystal holds at most one atom on a site), naming the atom, its
// occupancy and what it came from: the parts of one site that add up to it
// (merged, as the merge of equivalent atoms left them), an occupancy
// relative to the general position (pergeneral: the file's value, the
// general positions and the site's), the occupants met at one place, or the
// value as the file gives it. A sum within the rounding of the printed
// values (one unit of the last decimal of each, sumallowance) is one; the
// uncertainty of refined values, by which parts still are parts of one site
// (sitesum), takes nothing from a sum the file gives above one.
void sayoverone(const Document& doc, const std::vector<MergedSite>& merged, bool pergeneral) {
    const CrystalDataSet& d = doc.xtal[0];
    const AtomSite* a = doc.inat[0].data();
    const int natin = doc.natoms(0);
    const double general = genpositions(d);
    // By atom: the merged site it is, whose parts' rounding stands for its
    // own value's.
    std::vector<const MergedSite*> bysite(std::size_t(natin), nullptr);
    for (const MergedSite& m : merged)
        if (m.atom >= 0 && m.atom < natin) bysite[std::size_t(m.atom)] = &m;
    auto label = [](const char* l, std::size_t n) { return std::string(l, strnlen(l, n)); };
    std::vector<std::string> said;
    int count = 0;
    for (int i = 0; i < natin; ++i) {
        if (i + kRecordsAhead < natin) __builtin_prefetch(&a[i + kRecordsAhead].occ);
        const AtomSite& at = a[i];
        const int n = std::clamp(at.nocc, 1, kMaxOcc);
        // The scale of a value given per general position: general over the
        // site's multiplicity.
        const double scale = pergeneral && general > 0 && at.mult > 0 ? general / at.mult : 1;
        double total = 0;
        for (int k = 0; k < n; ++k) total += at.occ[k].sof;
        const MergedSite* parts = bysite[std::size_t(i)];
        // A site of at most one needs no look at the rounding of its values.
        if (!(parts && parts->overfilled) && !(total > 1)) continue;
        double rounding = 0;
        if (parts) {
            rounding = parts->rounding;
        } else {
            for (int k = 0; k < n; ++k) rounding += sumallowance(printedunit(at.occ[k].sof / scale)) * scale;
        }
        if (!(parts && parts->overfilled) && !(total - rounding > 1 + 1e-9)) continue;
        ++count;
        if (said.size() == kNamedOverOne) continue;
        std::string name = label(at.label, sizeof at.label);
        if (name.empty()) name = "atom " + std::to_string(i + 1);
        std::string text = name + " " + occtext(total) + " (";
        if (parts) {
            std::string names;
            for (std::size_t k = 0; k < parts->parts.size(); ++k)
                names += (k == 0 ? "" : k + 1 == parts->parts.size() ? " and " : ", ") + parts->parts[k];
            text += "the parts " + names + " of one site overfill it";
        } else {
            if (n > 1) {
                for (int k = 0; k < n; ++k) {
                    std::string occupant = label(at.occ[k].label, sizeof at.occ[k].label);
                    if (occupant.empty()) occupant = label(at.occ[k].element, sizeof at.occ[k].element);
                    text += (k ? ", " : "") + (occupant.empty() ? std::string("?") : occupant) + " " +
                            occtext(at.occ[k].sof);
                }
                text += " at one place";
            }
            if (scale != 1) {
                std::string given;
                for (int k = 0; k < n; ++k) given += (k ? ", " : "") + occtext(at.occ[k].sof / scale);
                text += std::string(n > 1 ? "; " : "") + "the file's occupancy " + given +
                        " relative to the general position: " + occtext(general) +
                        " positions over the site's " + std::to_string(at.mult);
            } else if (n == 1) {
                text += "as the file gives it";
            }
        }
        said.push_back(text + ")");
    }
    if (said.empty()) return;
    std::string text = "Occupancy above one - a site holds at most one atom: ";
    for (std::size_t k = 0; k < said.size(); ++k) text += (k ? "; " : "") + said[k];
    if (count > int(said.size())) text += "; and " + std::to_string(count - int(said.size())) + " more";
    msgbox(text, "Message");
}

// The notes on what the reader collected, before the header is taken: the
// operator lines dropped, no atoms (else the consolidation of duplicates),
// atoms without an element or of their label's first letter, a Cartesian
// symmetry, a structure drawn as a polymer or molecule.
void sayreading(Document& doc, ImportHeader& h, const FinishTraits& kind) {
    reportsymdropped();
    if (doc.inat[0].empty()) msgbox("No atoms found in import file", "Message");
    else mergedups(doc, kind.cartesianatoms || doc.pdbcif);
    reportnoelement(doc);
    reportfirstletter(doc);
    if (h.cartsym != 0) {
        h.carttext[sizeof h.carttext - 1] = 0;
        msgbox(std::string("This file uses Cartesian symmetry, from the file ") + h.carttext +
                   " - this symmetry will be ignored",
               "Message");
    }
    if (h.nonperiodic[0] || h.nonperiodic[1] || h.nonperiodic[2] || h.molkind == 6)
        msgbox("This structure is drawn by MOLYX as a polymer or molecule - may not be suitable as a crystal",
               "Message");
}

// Copies a header text of srcn bytes into dst of n, within both sizes,
// terminated.
void copyfield(char* dst, std::size_t n, const char* src, std::size_t srcn) {
    std::size_t len = strnlen(src, srcn);
    if (len >= n) len = n - 1;
    std::memcpy(dst, src, len);
    dst[len] = 0;
}

// The header's group, lattice, symbols and title into data set 0 and the
// document.
void takeheader(Document& doc, CrystalDataSet& d, const ImportHeader& h) {
    d.sgnumber = h.sgnumber;
    d.acentric = h.acentric;
    d.rhombaxes = h.rhombaxes;
    d.latcode = h.latcode;
    d.uniqueaxis = h.uniqueaxis;
    d.pgnumber = h.pgnumber;
    d.invoffset = h.invoffset;
    // The header's texts are copied within their own sizes, terminated.
    std::memset(d.lattice, 0, sizeof d.lattice);
    std::memcpy(d.lattice, h.lattice, sizeof h.lattice);
    d.lattice[sizeof h.lattice] = 0;
    copyfield(d.hmsymbol, sizeof d.hmsymbol, h.hmsymbol, sizeof h.hmsymbol);
    copyfield(d.hallsymbol, sizeof d.hallsymbol, h.hallsymbol, sizeof h.hallsymbol);
    copyfield(d.sgnumtext, sizeof d.sgnumtext, h.sgnumtext, sizeof h.sgnumtext);
    copyfield(d.pgschoen, sizeof d.pgschoen, h.pgschoen, sizeof h.pgschoen);
    copyfield(d.pgsymbol, sizeof d.pgsymbol, h.pgsymbol, sizeof h.pgsymbol);
    doc.title.assign(h.title, std::min(strnlen(h.title, sizeof h.title), kTitleMax));
}

// The header's cell (angles in radians), the axes it and the header give, and
// the lattice: a letter lattice (latcode below LatP) taken from the symbol's
// first letter (returned true), primitive on rhombohedral axes; the axes
// without lattice translations kept.
bool takecell(CrystalDataSet& d, const ImportHeader& h, const FinishTraits& kind) {
    if (h.cellfound) {
        for (int i = 0; i < 3; ++i) {
            d.cell[i] = h.cell[i];
            d.cell[i + 3] = h.cell[i + 3] * degtorad;
        }
    } else if (!kind.cartesianatoms || !(h.hmsymbol[0] || h.cell[0] > 0)) {
        // A PDB file's CRYST1 cell stays the conversion's: its atoms are
        // Cartesian whether or not the file gives one (said below).
        msgbox("Unit-cell not found - Cartesian axes will be used", "Message");
    }
    axesfromcell(d);
    if (h.axestype > AxesNone) d.axestype = h.axestype;
    if (h.rhombaxes > 0) d.rhombaxes = h.rhombaxes - 1;
    const bool letterlattice = d.latcode < LatP;
    if (letterlattice) {
        d.lattice[0] = d.hmsymbol[0];
        d.lattice[1] = 0;
        d.latcode = latcodeof(d.lattice);
    }
    // An axis without lattice translations (a molecule's, a slab's) stays so:
    // atoms whole cells apart along it are other atoms, for the merge below
    // and for every expansion of the set.
    for (int c = 0; c < 3; ++c) d.nonperiodic[c] = h.nonperiodic[c] ? 1 : 0;
    if (d.rhombaxes != 0) {
        copytext(d.lattice, "P");
        d.latcode = LatP;
    }
    return letterlattice;
}

// The file's operator lines as the set's symmetry. False when a centring or
// inversion question is left unanswered: the import stops.
bool takeoperators(CrystalDataSet& d, const ImportHeader& h, bool letterlattice) {
    d.symkind = SymCustom;
    d.nmat = 0;
    symmats(d);
    // Operator lines that carry centring translations of their own (a file
    // that lists every operator) take no centring from the symbol's lattice
    // letter: the letter would add its vectors to theirs (the obverse R
    // centring on top of the reverse one listed gives three times the atoms).
    // Nor does an R on a cell that is not hexagonal, whose lattice is
    // primitive.
    if (letterlattice && d.latcode > LatP) {
        const bool rhomb = d.latcode == LatR && h.cellfound && !hexshape(d.cell);
        if (d.latcode == LatR && h.cellfound && !rhomb) {
            const std::string warning = hexwarning(d.cell);
            if (!warning.empty()) msgbox(warning, "Warning", MsgIcon::Warning);
        }
        if (rhomb) {
            d.axestype = AxesTrigonal;
            d.rhombaxes = 1;
        }
        if (rhomb || linescentred(d)) {
            copytext(d.lattice, "P");
            d.latcode = LatP;
        }
    }
    bool stopped = false;
    if (!d.hmsymbol[0]) sgfromxyz(d, &stopped);
    return !stopped;
}

// Atoms that a file lists at symmetry-equivalent positions (many programs
// list every atom of the cell beside the operators, a refinement lists a
// methyl group's hydrogens at a third each) are one site. Never along an
// axis without lattice translations, and not for Cartesian atoms. The
// occupancies per general position take each atom's count of the cell as the
// merge left the atoms (near images made one position).
void mergesites(Document& doc, const TransformSettings& xf, bool cartesianatoms, bool pergeneral) {
    if (!cartesianatoms) labelcontacts(doc);
    std::vector<MergedSite> merged;
    std::vector<NearImages> near;
    if (!doc.inat[0].empty() && !cartesianatoms) mergeequivalent(doc, xf.vecsym != 0, pergeneral, &merged, &near);
    saynearimages(doc, near);
    if (pergeneral) scaleocc(doc, xf.vecsym != 0, false);
    sayoverone(doc, merged, pergeneral);
}

// A PDB file's atoms are Cartesian: data set 0 is P1. With a CRYST1 record
// the file names a crystal, which is said; a SCALE matrix other than the unit
// one offers the conversion. False when the question is cancelled.
bool finishcartesian(Document& doc, TransformSettings& xf, const ImportHeader& h, const char* headersymbol) {
    setp1cartesian(doc.xtal[0]);
    if (headersymbol[0] || h.cell[0] > 0)
        msgbox(std::string("The coordinates are Cartesian - the structure is taken as a molecule in P1 (") +
                   (headersymbol[0] ? "CRYST1 gives space group '" + std::string(headersymbol) + "'"
                                    : std::string("CRYST1 gives no space group")) +
                   ")",
               "Message");
    double scale[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) scale[i][j] = doc.pdbscale[3 + i * 3 + j];
    Answer a = diagonal_not_unit(scale)
                   ? askbox("Set up transformation matrix for Cartesian-crystal conversion?", "", Buttons::YesNo)
                   : Answer::No;
    if (a == Answer::Cancel) return false;
    if (a == Answer::Yes) {
        if (setupcartesian(doc, xf, scale, doc.pdbscale, headersymbol))
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) doc.pdbscale[3 + i * 3 + j] = scale[i][j];
    }
    return true;
}

// An mmCIF file's Cartesian matrix other than the unit one offers the
// conversion; a PDB mmCIF file without one is said to be a molecule. False
// when the question is cancelled.
bool finishmmcif(Document& doc, TransformSettings& xf, ImportHeader& h, const char* headersymbol) {
    if (h.hascartmat && diagonal_not_unit(h.cartmat)) {
        Answer a = askbox("This file appears to be an mmCIF file with Cartesian coordinates\n"
                          "Set up transformation matrix for Cartesian-crystal conversion?",
                          "", Buttons::YesNo);
        if (a == Answer::Cancel) return false;
        if (a == Answer::Yes) setupcartesian(doc, xf, h.cartmat, h.carttrans, headersymbol);
        return true;
    }
    if (doc.pdbcif) msgbox("This is apparently a PDB/mmCIF file - it will be treated as a molecule", "Message");
    return true;
}

}  // namespace

bool finishimport(Document& doc, const ImportOptions& options, TransformSettings& xf, bool useops,
                  ImportHeader h, const FinishTraits& kind) {
    CrystalDataSet& d = doc.xtal[0];
    sayreading(doc, h, kind);
    takeheader(doc, d, h);
    const bool letterlattice = takecell(d, h, kind);

    bool useoperators = h.hasops && (options.symsrc == 0 || useops);
    // Cartesian atoms (PDB, mmCIF) are P 1 whatever group the file names: the
    // group is not set up on their axes of 1 A, which it would not fit.
    const bool molecule = kind.cartesianatoms || h.axestype == AxesUnitCartesian;
    if (!useoperators && !molecule && !symbolbranch(d, h, doc.inat[0].data(), doc.natoms(0), kind.origin2, useoperators))
        return false;
    if (useoperators && !takeoperators(d, h, letterlattice)) return false;

    char headersymbol[sizeof h.hmsymbol + 1];
    copyfield(headersymbol, sizeof headersymbol, h.hmsymbol, sizeof h.hmsymbol);

    // Atoms in Cartesian coordinates on the unit "cell" of 1 x 1 x 1 A: a PDB
    // entry's, an mmCIF file's, any file whose header gives unit Cartesian
    // axes. Their symmetry is P 1, whatever group the file names (it only
    // names the set the conversion would make).
    const bool cartesianatoms = kind.cartesianatoms || h.axestype == AxesUnitCartesian;
    mergesites(doc, xf, cartesianatoms, kind.occpergeneral);
    if (cartesianatoms && !kind.cartesianatoms) setp1cartesian(d);

    if (kind.cartesianatoms) return finishcartesian(doc, xf, h, headersymbol);
    if (kind.mmcifmatrix) return finishmmcif(doc, xf, h, headersymbol);
    return true;
}
