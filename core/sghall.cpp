// The space-group symbol table lookup and the Hall-symbol parser.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/sginfo.h"

const char* const AxisChoiceCodes[24] = {
    "abc", "ba-c", "cab", "-cba", "bca", "a-cb", "bac", "cba", "acb", "-b", "b-", "bb",
    "bb",  "-c",   "c-",  "bc",   "cb",  "-a",   "a-",  "ba",  "ab",  "b",  "c",  "a",
};

namespace {

// ---------------------------------------------------------------------------
// Hall symbols

const char HallTrChars[] = "nabcduvw";
const int HallTrVec[8][3] = {{6, 6, 6}, {6, 0, 0}, {0, 6, 0}, {0, 0, 6},
                             {3, 3, 3}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}};

const int MxP[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
const int MxPinv[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};

void MxMul(const int a[9], const int b[9], int ab[9]) {
    int r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
    std::memcpy(ab, r, sizeof r);
}

// The generator being read.
struct HallGen {
    int improper = 0;
    int order = 0;
    int screw = 0;
    int axis = 0;     // 'x', 'y', 'z' or 0
    int dircode = 0;  // '\'', '"', '*' or 0
    int tr[3] = {0, 0, 0};
    int lastkind = 0; // 0 empty; 1 improper, 2 order, 3 axis letter, 4 axis symbol, 5 translation
};

// Rotation part of a generator from the table of Hall's notation.
bool GeneratorRotMx(int order, int axis, int dircode, int improper, int R[9]) {
    if (order == 1) dircode = '.';
    else if (dircode == 0) dircode = '=';
    if (dircode == '=' && axis != 'x' && axis != 'y' && axis != 'z') return false;
    // The first row of an order and axis symbol is the one given for z.
    const HallRotMx* found = nullptr;
    for (const HallRotMx& r : HallRotMxTab)
        if (!found && r.Order == order && r.DirCode == dircode) found = &r;
    if (!found) return false;
    std::memcpy(R, found->Mx, 9 * sizeof(int));
    if (dircode != '.') {
        int turns = axis == 'x' ? 1 : axis == 'y' ? 2 : 0;
        for (int t = 0; t < turns; ++t) {
            MxMul(MxP, R, R);
            MxMul(R, MxPinv, R);
        }
    }
    if (improper)
        for (int i = 0; i < 9; ++i) R[i] = -R[i];
    return true;
}

// Completes one generator and adds it to the list. prev* describe the generator
// before it (order 0 for none).
int FinishGenerator(SgInfo* sg, HallGen& g, int index, int& prevorder, int& prevaxis) {
    if (g.lastkind == 0) return 0;
    if (g.order == 0) {
        RecordSgError(sg, "Error: Illegal generator or need explicit axis symbol");
        return -1;
    }
    if (g.axis == 0) {
        if (index == 0) {
            g.axis = 'z';
        } else if (g.order == 2 && (prevorder == 2 || prevorder == 4)) {
            g.axis = 'x';
        } else if (g.order == 2 && (prevorder == 3 || prevorder == 6)) {
            g.axis = prevaxis;
            if (g.dircode == 0) g.dircode = '\'';
        } else if (g.order == 3 && g.dircode == 0) {
            g.dircode = '*';
        }
    }
    SeitzMx smx;
    if (!GeneratorRotMx(g.order, g.axis, g.dircode, g.improper, smx.Rot)) {
        RecordSgError(sg, "Error: Illegal generator or need explicit axis symbol");
        return -1;
    }
    for (int c = 0; c < 3; ++c) smx.Tr[c] = g.tr[c];
    if (g.screw) {
        if ((g.axis != 'x' && g.axis != 'y' && g.axis != 'z') || g.dircode != 0) {
            RecordSgError(sg, "Error: Screw for non-principal direction");
            return -1;
        }
        smx.Tr[g.axis - 'x'] += 12 * g.screw / g.order;
    }
    for (int c = 0; c < 3; ++c) smx.Tr[c] = ModPositive(smx.Tr[c], 12);
    if (Add2ListSeitzMx(sg, &smx) < 0) return -1;
    if (sg->LatticeTrState == -1 && AddLatticeTr(sg, sg->Lattice) < 0) return -1;
    prevorder = g.order;
    prevaxis = g.axis;
    g = HallGen();
    return 0;
}

// ---------------------------------------------------------------------------
// Symbol table

bool IsBlankOrUnderscore(char c) { return c == ' ' || c == '_' || c == '\t'; }

// Label form `form` (1-based) of a label list, "" when absent.
std::string LabelForm(const char* labels, int form) {
    const char* p = labels;
    for (int f = 1; f < form; ++f) {
        p = std::strchr(p, '=');
        if (!p) return std::string();
        ++p;
    }
    const char* e = std::strchr(p, '=');
    return std::string(p, e ? e - p : std::strlen(p));
}

bool MatchForm(const char* lab, const char* in, int pass) {
    for (;;) {
        while (*lab && IsBlankOrUnderscore(*lab)) ++lab;
        while (*in && IsBlankOrUnderscore(*in)) ++in;
        if (*lab == '\0' || *lab == '=') return *in == '\0';
        if (*lab == '-') {
            char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*in)));
            if (c == '-' || c == 'B') {
                ++lab;
                ++in;
                continue;
            }
            if (pass >= 2 && std::isdigit(static_cast<unsigned char>(lab[1])) && in[0] == lab[1]) {
                char c1 = static_cast<char>(std::toupper(static_cast<unsigned char>(in[1])));
                if (c1 == '-' || c1 == 'B') {
                    lab += 2;
                    in += 2;
                    continue;
                }
            }
            if (pass >= 3 && lab[1] == '3' && in[0] == '3') {
                lab += 2;
                ++in;
                continue;
            }
            return false;
        }
        if (std::toupper(static_cast<unsigned char>(*lab)) != std::toupper(static_cast<unsigned char>(*in)))
            return false;
        ++lab;
        ++in;
    }
}

// Copies text without blanks and underscores; false when longer than maxlen.
bool CopySqueezed(const char* from, const char* to, std::string& out, size_t maxlen) {
    out.clear();
    for (const char* p = from; p != to; ++p) {
        if (IsBlankOrUnderscore(*p)) continue;
        if (out.size() >= maxlen) return false;
        out += *p;
    }
    return true;
}

// Matches a Schoenflies symbol ("C2h^5"); 0 when none.
int SchoenfliesNumber(const std::string& sym) {
    for (int n = 0; n < 230; ++n) {
        const char* t = SchoenfliesTab[n];
        const char* s = sym.c_str();
        for (;;) {
            if (*t == '\0') break;
            if (*s == '\0') break;
            if (*t == '^') {
                if (std::isalnum(static_cast<unsigned char>(*s))) break;
            } else if (std::toupper(static_cast<unsigned char>(*t)) != std::toupper(static_cast<unsigned char>(*s))) {
                break;
            }
            ++t;
            ++s;
        }
        if (*t == '\0' && *s == '\0') return n + 1;
    }
    return 0;
}

std::string ExpandMonoSymbol(int axis, const std::string& sym) {
    std::string rest = sym.substr(1);
    std::string out(1, sym[0]);
    if (axis == 'a') out += rest + "11";
    else if (axis == 'b') out += "1" + rest + "1";
    else out += "11" + rest;
    return out;
}

struct SgInput {
    int number = 0;        // number input (or from a Schoenflies symbol)
    std::string hm;        // Hermann-Mauguin input (squeezed), when not a number
    char origin = ' ';
    bool originletter = false;
    char cell = ' ';
    char hexrh = ' ';
    char axis[8] = "";
};

bool CellsAgree(char a, char b) {
    if (a == '1') a = ' ';
    if (b == '1') b = ' ';
    return a == b;
}

// One pass over the table; null when nothing matched.
const TabSgNameRow* SearchPass(const SgInput& in, const std::string& hm, int pass, char choice,
                               bool* corrupt) {
    for (const TabSgNameRow* row = TabSgName; row->HallSymbol[0]; ++row) {
        if (pass > 1 && row->SgNumber > 15) break;
        int matched = 0;
        if (!hm.empty()) {
            if (MatchSgLabel(row->SgNumber, row->SgLabels, 1, hm.c_str())) matched = 1;
            else if (MatchSgLabel(row->SgNumber, row->SgLabels, 2, hm.c_str())) matched = 2;
        }
        if (!(matched || (hm.empty() && row->SgNumber == in.number))) continue;
        char rorigin, rcell, rhexrh, raxis[8];
        if (SplitSgExtension(row->Extension, &rorigin, &rcell, &rhexrh, raxis) != 0) {
            *corrupt = true;
            return nullptr;
        }
        if (row->SgNumber < 3 || row->SgNumber > 15) {
            if (rhexrh != ' ') {
                if (in.origin != ' ' || in.cell != ' ' || in.axis[0]) continue;
                if (in.hexrh == rhexrh ||
                    (in.hexrh == ' ' && ((rhexrh == 'R' && choice == 'I') || (rhexrh == 'H' && choice == 'A'))))
                    return row;
                continue;
            }
            if (in.hexrh != ' ') continue;
            bool originok = in.origin == rorigin || (in.origin == ' ' && rorigin == '2') ||
                            (in.origin == '1' && rorigin == ' ');
            if (!originok) continue;
            bool axisok;
            if (in.axis[0] == '\0') axisok = matched || raxis[0] == '\0';
            else axisok = std::strcmp(in.axis, raxis) == 0 || (std::strcmp(in.axis, "abc") == 0 && raxis[0] == '\0');
            if (axisok) return row;
            continue;
        }
        // Monoclinic rows.
        if (in.originletter || in.hexrh != ' ' || std::strlen(in.axis) > 2) continue;
        std::string wanted;
        if (in.axis[0]) {
            wanted = in.axis;
        } else if (hm.empty()) {
            if (choice == 'A') {
                wanted = "b";
            } else {
                if (!(raxis[0] == 'c' || raxis[1] == 'c')) continue;
                int eqs = 0;
                for (const char* p = row->SgLabels; *p; ++p) eqs += *p == '=';
                if ((rcell == ' ' && (in.cell == ' ' || in.cell == '1')) ||
                    (eqs == 2 && (in.cell == ' ' || in.cell == rcell)))
                    return row;
                continue;
            }
        } else if (matched == 2) {
            wanted = raxis;
        } else if (choice == 'A' || rcell != ' ') {
            wanted = "b";
        } else {
            wanted = "c";
        }
        char wcell = in.cell != ' ' ? in.cell : rcell == '1' ? '1' : ' ';
        if (wanted == raxis && ((wcell == ' ' && matched == 2) || CellsAgree(wcell, rcell))) return row;
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------

void ClearSgInfo(SgInfo* sg) {
    SeitzMx* list = sg->ListSeitzMx;
    RotMxInfo* info = sg->ListRotMxInfo;
    int capacity = sg->ListCapacity;
    SgError error = std::move(sg->Error);
    *sg = SgInfo();
    sg->Error = std::move(error);
    sg->ListSeitzMx = list;
    sg->ListRotMxInfo = info;
    sg->ListCapacity = capacity;
    sg->Lattice = LatticeFromCode('P');
}

int AllocSgInfoLists(SgInfo* sg, int capacity) {
    FreeSgInfo(sg);
    sg->ListSeitzMx = new (std::nothrow) SeitzMx[capacity];
    sg->ListRotMxInfo = new (std::nothrow) RotMxInfo[capacity];
    if (!sg->ListSeitzMx || !sg->ListRotMxInfo) {
        FreeSgInfo(sg);
        return -1;
    }
    sg->ListCapacity = capacity;
    sg->ListCount = 0;
    return 0;
}

void FreeSgInfo(SgInfo* sg) {
    delete[] sg->ListSeitzMx;
    delete[] sg->ListRotMxInfo;
    sg->ListSeitzMx = nullptr;
    sg->ListRotMxInfo = nullptr;
    sg->ListCapacity = 0;
    sg->ListCount = 0;
}

int MakeSgInfo(SgInfo* sg, const char* symbol, int kind, int volchoice, int reduced) {
    const TabSgNameRow* row = nullptr;
    if (kind == 0 || kind == 2) {
        row = LookupTabSgName(symbol, volchoice ? 'I' : 'A', &sg->Error);
        if (!row) {
            RecordSgError(sg, "Space-group symbol not found in Int. Tables list");
            return -1;
        }
    }
    if (AllocSgInfoLists(sg, SgMaxList) < 0) {
        RecordSgError(sg, "Not enough core");
        return -1;
    }
    ClearSgInfo(sg);
    sg->TableRow = row;
    if (ReadHallSymbol(row ? row->HallSymbol : symbol, sg) < 0) return -1;
    if (CompleteSgInfo(sg, reduced) < 0) return -1;
    return 0;
}

int ReadHallSymbol(const char* hsym, SgInfo* sg) {
    if (!hsym) hsym = "";
    if (!sg->Lattice) sg->Lattice = LatticeFromCode('P');
    const char* p = hsym;
    bool havelattice = false;
    // Lattice part.
    for (;; ++p) {
        char c = *p;
        if (c == '\0') break;
        if (c == ' ' || c == '_' || c == '.' || c == '\t') continue;
        if (c == '-' && sg->ListCount == 0 && sg->CentricCode == 0) {
            if (AddInversion(sg) < 0) return -1;
            continue;
        }
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const LatticeTr* lt = LatticeFromCode(letter);
        if (!lt) {
            RecordSgError(sg, "Error: Illegal lattice code");
            return -1;
        }
        sg->Lattice = lt;
        if (AddLatticeTr(sg, lt) < 0) return -1;
        havelattice = true;
        ++p;
        break;
    }
    if (!havelattice) {
        RecordSgError(sg, "Error: Lattice type not specified");
        return -1;
    }
    // Generators.
    HallGen g;
    int index = 0, prevorder = 0, prevaxis = 0;
    auto finish = [&]() -> int {
        if (g.lastkind == 0) return 0;
        if (FinishGenerator(sg, g, index, prevorder, prevaxis) < 0) return -1;
        ++index;
        return 0;
    };
    for (;; ++p) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        if (c == '\0') break;
        if (c == 'q') c = '\'';
        if (c == '+') c = '"';
        if (c == '_' || c == '.' || c == '\t') c = ' ';
        const char* tr = c != ' ' ? std::strchr(HallTrChars, c) : nullptr;
        if (tr) {
            if (g.lastkind == 0) {
                RecordSgError(sg, "Error: Illegal generator or need explicit axis symbol");
                return -1;
            }
            const int* v = HallTrVec[tr - HallTrChars];
            for (int k = 0; k < 3; ++k) g.tr[k] += v[k];
            g.lastkind = 5;
            continue;
        }
        int kind = 0;
        if (c == ' ') {
            if (finish() < 0) return -1;
            continue;
        } else if (c == '(') {
            if (finish() < 0) return -1;
            int values[3], n = 0;
            ++p;
            for (;;) {
                while (*p == ' ' || *p == '\t' || *p == '_') ++p;
                if (*p == ')' || *p == '\0') break;
                char* end = nullptr;
                long v = std::strtol(p, &end, 10);
                if (end == p || v < -6 || v > 6 || (*end && *end != ' ' && *end != ')' && *end != '\t' && *end != '_')) {
                    RecordSgError(sg, "Error: Illegal origin shift value");
                    return -1;
                }
                if (n == 3) {
                    RecordSgError(sg, "Error: Too much origin shift values");
                    return -1;
                }
                values[n++] = static_cast<int>(v);
                p = end;
            }
            if (n < 3) {
                RecordSgError(sg, "Error: Missing origin shift values");
                return -1;
            }
            for (int k = 0; k < 3; ++k) sg->ShiftVec[k] = ModPositive(values[k], 12);
            if (*p == '\0') break;
            continue;  // past ")"
        } else if (c == '-') {
            kind = 1;
        } else if (c >= '1' && c <= '6') {
            if (g.lastkind == 2 && g.screw == 0 && c - '0' < g.order) {
                g.screw = c - '0';
                continue;
            }
            if (c == '5') {
                RecordSgError(sg, "Error: Illegal 5-fold rotation");
                return -1;
            }
            kind = 2;
        } else if (c == 'x' || c == 'y' || c == 'z') {
            kind = 3;
        } else if (c == '\'' || c == '"' || c == '*') {
            kind = 4;
        } else {
            RecordSgError(sg, "Error: Illegal character in Hall symbol");
            return -1;
        }
        bool continues = kind > g.lastkind || (kind == 3 && g.lastkind == 4 && g.axis == 0);
        if (!continues && finish() < 0) return -1;
        switch (kind) {
            case 1: g.improper = 1; break;
            case 2: g.order = c - '0'; break;
            case 3: g.axis = c; break;
            case 4: g.dircode = c; break;
        }
        g.lastkind = kind;
    }
    if (finish() < 0) return -1;
    return static_cast<int>(p - hsym);
}

int SplitSgExtension(const char* ext, char* origin, char* cell, char* hexrh, char axis[8]) {
    *origin = *cell = *hexrh = ' ';
    axis[0] = '\0';
    bool havecode = false, haveaxis = false;
    const char* p = ext;
    while (*p) {
        char c = *p;
        if (!havecode && std::strchr("123SsZzHhRr", c)) {
            if (c == '1' || c == '2') *origin = *cell = c;
            else if (c == '3') *cell = c;
            else if (c == 'S' || c == 's') *origin = '1';
            else if (c == 'Z' || c == 'z') *origin = '2';
            else *hexrh = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            havecode = true;
            ++p;
            continue;
        }
        if (haveaxis) return -1;
        int found = -1;
        for (int i = 0; i < 24 && found < 0; ++i) {
            size_t n = std::strlen(AxisChoiceCodes[i]);
            bool same = true;
            for (size_t k = 0; k < n && same; ++k)
                same = p[k] && std::tolower(static_cast<unsigned char>(p[k])) == AxisChoiceCodes[i][k];
            if (same) found = i;
        }
        if (found < 0) return -1;
        p += std::strlen(AxisChoiceCodes[found]);
        int mapped = found;
        if (found >= 6 && found <= 8) mapped = 1 + 2 * (found - 6);
        else if (found >= 9 && found <= 12) mapped = 9;
        else if (found >= 13 && found <= 16) mapped = 13;
        else if (found >= 17 && found <= 20) mapped = 17;
        std::strcpy(axis, AxisChoiceCodes[mapped]);
        haveaxis = true;
    }
    return 0;
}

int MatchSgLabel(int sgnumber, const char* labels, int form, const char* input) {
    std::string lab = LabelForm(labels, form);
    if (lab.empty()) return 0;
    int passes = sgnumber > 194 ? 3 : 2;
    for (int pass = 1; pass <= passes; ++pass)
        if (MatchForm(lab.c_str(), input, pass)) return 1;
    return 0;
}

const TabSgNameRow* LookupTabSgName(const char* symbol, int tablechoice, SgError* err) {
    char choice;
    if (tablechoice == 0 || tablechoice == ' ') choice = 'A';
    else if (tablechoice == '1') choice = 'I';
    else choice = static_cast<char>(std::toupper(tablechoice));
    if (choice != 'A' && choice != 'I') return nullptr;
    if (!symbol) return nullptr;

    const char* colon = std::strchr(symbol, ':');
    std::string sym, ext;
    if (!CopySqueezed(symbol, colon ? colon : symbol + std::strlen(symbol), sym, 20)) return nullptr;
    if (colon && !CopySqueezed(colon + 1, colon + 1 + std::strlen(colon + 1), ext, 5)) return nullptr;
    if (sym.empty()) return nullptr;

    SgInput in;
    char symorigin = ' ', symhexrh = ' ';
    if (sym.size() > 1) {
        char last = static_cast<char>(std::toupper(static_cast<unsigned char>(sym.back())));
        if (last == 'S' || last == 'Z' || last == 'H' || last == 'R') {
            if (last == 'S') symorigin = '1';
            else if (last == 'Z') symorigin = '2';
            else symhexrh = last;
            sym.pop_back();
            if (symorigin != ' ') in.originletter = true;
        }
    }
    if (std::isalpha(static_cast<unsigned char>(sym[0]))) {
        in.number = SchoenfliesNumber(sym);
        if (in.number == 0) in.hm = sym;
    } else {
        for (char c : sym)
            if (!std::isdigit(static_cast<unsigned char>(c))) return nullptr;
        in.number = std::atoi(sym.c_str());
        if (in.number < 1 || in.number > 230) return nullptr;
    }
    if (SplitSgExtension(ext.c_str(), &in.origin, &in.cell, &in.hexrh, in.axis) != 0) return nullptr;
    for (char c : ext)
        if (c == 'S' || c == 's' || c == 'Z' || c == 'z') in.originletter = true;
    if (symorigin != ' ') {
        if (in.origin != ' ' && in.origin != symorigin) return nullptr;
        in.origin = symorigin;
    }
    if (symhexrh != ' ') {
        if (in.hexrh != ' ' && in.hexrh != symhexrh) return nullptr;
        in.hexrh = symhexrh;
    }
    if (in.origin != ' ' && in.hexrh != ' ') return nullptr;

    bool corrupt = false;
    const TabSgNameRow* row = SearchPass(in, in.hm, 1, choice, &corrupt);
    if (row || corrupt) {
        if (corrupt && err) err->record("Internal Error: Corrupt TabSgName");
        return row;
    }
    if (in.hm.empty() || std::strlen(in.axis) >= 3) return nullptr;
    // Monoclinic symbols written without their 1s.
    int first = in.axis[0] ? in.axis[std::strlen(in.axis) - 1] : (choice == 'A' ? 'b' : 'c');
    for (int pass = 2; pass <= 4; ++pass) {
        std::string expanded;
        if (pass == 2 || pass == 3) {
            if (pass == 3 && in.axis[0]) break;
            int axis = pass == 2 ? first : (first == 'b' ? 'c' : 'b');
            if (in.hm.size() + 2 > 20) continue;
            expanded = ExpandMonoSymbol(axis, in.hm);
        } else {
            if (in.hm.size() < 3) break;
            char last = static_cast<char>(std::tolower(static_cast<unsigned char>(in.hm.back())));
            if (last != 'a' && last != 'b' && last != 'c') break;
            expanded = ExpandMonoSymbol(last, in.hm.substr(0, in.hm.size() - 1));
            if (expanded.size() > 20) break;
        }
        row = SearchPass(in, expanded, pass, choice, &corrupt);
        if (corrupt) {
            if (err) err->record("Internal Error: Corrupt TabSgName");
            return nullptr;
        }
        if (row) return row;
    }
    return nullptr;
}
