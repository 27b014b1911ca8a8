// The reader of Ravel ATOMS input files: title, space group, cell and the atom
// list of the crystal description.
#include "formats/ravel.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "core/build.h"    // resetset, allocinat, addinat
#include "core/finish.h"   // finishimport
#include "core/helpers.h"  // copytext, busyon
#include "core/lines.h"    // rdline
#include "core/ui.h"
#include "core/xtal.h"
#include "formats/import.h"
#include "formats/textlines.h"

namespace {

// The line begins with word, then zero (or one, when `blank`) to most blanks,
// then "=" (case ignored).
bool keyline(const std::string& line, const char* word, int least, int most) {
    std::size_t n = std::strlen(word);
    if (line.size() < n || strncasecmp(line.c_str(), word, n) != 0) return false;
    int blanks = 0;
    while (n < line.size() && line[n] == ' ') ++n, ++blanks;
    return blanks >= least && blanks <= most && n < line.size() && line[n] == '=';
}

std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> out;
    std::string t;
    for (char c : line) {
        if (c == ' ' || c == '=' || c == '\t' || c == '\n' || c == '\r') {
            if (!t.empty()) out.push_back(t);
            t.clear();
        } else {
            t += c;
        }
    }
    if (!t.empty()) out.push_back(t);
    return out;
}

// The whole token as a decimal number.
bool decimal(const std::string& t, double& v) {
    if (t.empty() || !(std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '-' || t[0] == '+' || t[0] == '.'))
        return false;
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    return *end == 0 && std::isfinite(v);
}

// The first number after token i; false when none follows.
bool valueafter(const std::vector<std::string>& t, std::size_t i, double& v) {
    for (std::size_t j = i + 1; j < t.size(); ++j)
        if (decimal(t[j], v)) return true;
    return false;
}

class RavelReader {
public:
    explicit RavelReader(ImportHeader& h) : h_(h) {}
    void run();

private:
    ImportHeader& h_;
    bool titled_ = false;
    bool rhombohedral_ = false;
    bool gammagiven_ = false;
    double* cell_ = h_.cell;

    void keyword(const std::string& line);
    void atom(const std::string& line);
    void finishsymbol();
};

void RavelReader::keyword(const std::string& line) {
    if (strncasecmp(line.c_str(), "title", 5) == 0) {
        if (titled_) return;
        titled_ = true;
        std::string t = line.substr(5);
        t = t.substr(0, t.find_first_of("!\n"));
        copytext(h_.title, t.substr(0, 75).c_str());
        return;
    }
    if (strncasecmp(line.c_str(), "space", 5) == 0) {
        std::string s = line.substr(5);
        for (char& c : s)
            if (c == '=') c = ' ';
        s = trimmed(s.substr(0, s.find('\n')));
        // Room for a setting suffix within the symbol field.
        if (s.size() > sizeof h_.hmsymbol - 3) s.resize(sizeof h_.hmsymbol - 3);
        copytext(h_.hmsymbol, s.c_str());
        rhombohedral_ = !s.empty() && (s[0] == 'R' || s[0] == 'r');
        if (!rhombohedral_) {
            std::size_t i = 1;
            while (i < s.size() && (s[i] == '-' || s[i] == ' ')) ++i;
            if (i < s.size() && (s[i] == '3' || s[i] == '6')) cell_[5] = 120;
        }
        return;
    }
    std::vector<std::string> t = tokens(line);
    double v;
    if (keyline(line, "a", 1, 5)) {
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (!valueafter(t, i, v)) continue;
            if (t[i] == "a") cell_[0] = cell_[1] = cell_[2] = v;
            else if (t[i] == "b") cell_[1] = cell_[2] = v;
            else if (t[i] == "c") cell_[2] = v;
        }
        return;
    }
    if (keyline(line, "alpha", 0, 4)) {
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (!valueafter(t, i, v)) continue;
            if (t[i] == "alpha") {
                cell_[3] = v;
                if (rhombohedral_) {
                    cell_[4] = cell_[5] = v;
                    gammagiven_ = true;
                }
            } else if (t[i] == "beta") {
                cell_[4] = v;
            } else if (t[i] == "gamma") {
                cell_[5] = v;
                gammagiven_ = true;
            }
        }
        return;
    }
    static const struct {
        const char* word;
        int most;
        int index;
    } kSingles[] = {{"b", 5, 1}, {"c", 5, 2}, {"beta", 4, 4}, {"gamma", 4, 5}};
    for (const auto& s : kSingles) {
        if (!keyline(line, s.word, 0, s.most)) continue;
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t[i] != s.word) continue;
            if (valueafter(t, i, v)) {
                cell_[s.index] = v;
                if (s.index == 5) gammagiven_ = true;
            }
            break;
        }
        return;
    }
}

// An atom line: element, x, y, z, tag and an optional sixth field. A line
// without an element and three numbers is no atom.
void RavelReader::atom(const std::string& line) {
    std::vector<std::string> f = tokens(line);
    double xyz[3];
    if (f.size() < 4 || !std::isalpha(static_cast<unsigned char>(f[0][0]))) return;
    for (int k = 0; k < 3; ++k)
        if (!decimal(f[std::size_t(k + 1)], xyz[k])) return;
    AtomSite a;
    std::memset(static_cast<void*>(&a), 0, sizeof a);
    for (int k = 0; k < 3; ++k) a.xyz[k] = xyz[k];
    a.tftype = -1;
    a.nocc = 1;
    copytext(a.label, (f.size() > 4 ? f[4] : f[0]).c_str());
    if (f.size() > 5) copytext(a.typesym, f[5].c_str());
    copytext(a.occ[0].label, a.label);
    a.occ[0].sof = 1.0;
    addinat(a, a.label, f[0].c_str());
}

// An R symbol is on rhombohedral axes (":R") only when the cell is; with c
// unlike a the axes are hexagonal (":H"), with gamma 120 unless given.
void RavelReader::finishsymbol() {
    if (!rhombohedral_) return;
    bool hexagonal = std::fabs(cell_[2] - cell_[0]) > 0.0001;
    if (hexagonal && !gammagiven_) cell_[5] = 120;
    std::strcat(h_.hmsymbol, hexagonal ? ":H" : ":R");
}

void RavelReader::run() {
    char buf[128];
    bool atoms = false;
    while (rdline(buf, sizeof buf, impfp)) {
        std::string line(buf, strnlen(buf, sizeof buf));
        if (line.empty() || line[0] == '\n' || line[0] == '#') continue;
        if (atoms) {
            if (line.compare(0, 5, "-----") == 0) break;
            atom(line);
        } else if (strncasecmp(line.c_str(), "atom", 4) == 0) {
            atoms = true;
        } else {
            keyword(line);
        }
    }
    if (!atoms) msgbox("End of file or read error", "Error");
    finishsymbol();
}

}  // namespace

bool rdravel(int open) {
    setfmt(20);
    ImportExit done;
    if (!impbegin(open)) return false;
    busyon();
    resetset(0);
    if (!allocinat(20)) return false;
    ImportHeader h{};
    for (int k = 0; k < 3; ++k) {
        h.cell[k] = 1.0;
        h.cell[k + 3] = 90;
    }
    h.cellfound = true;
    copytext(h.sgnumtext, "0");
    h.uniqueaxis = 1;
    RavelReader reader(h);
    reader.run();
    impclose();
    finishimport(false, h);
    return true;
}
