#include "output/penplot.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "core/lines.h"    // rdline
#include "core/textfile.h"  // opentext, filereadfailed
#include "core/ui.h"
#include "core/textutil.h"  // copytext

namespace {

bool fail(const char* what) {
    msgbox(what, "Error");
    return false;
}

// The words of a line.
std::vector<std::string> words(const char* line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// A finite number; nan, infinities and values beyond a double are refused.
bool number(const std::string& s, double* v) {
    char* end = nullptr;
    *v = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && !s.empty() && std::isfinite(*v);
}

// A number that is a whole plotter type within the range of int (1e40 is not).
bool whole(const std::string& s, int* v) {
    double d;
    if (!number(s, &d) || !(d >= INT_MIN && d <= INT_MAX)) return false;
    *v = int(d);
    return true;
}

}  // namespace

int plotterkind(const char* name) {
    if (!std::strcmp(name, "HP7475A") || !std::strcmp(name, "HPGL")) return 0;
    if (!std::strcmp(name, "APPLE410")) return 1;
    if (!std::strcmp(name, "COMREX")) return 2;
    return 3;
}

void penplotdraw() {}

bool pprdplot(PenPlotState& p, int kind, const std::string& path) {
    if (kind < 0 || kind > 2) return fail("Error reading PPLOT");
    // Only a plain file: a FIFO in its place would wait for a writer.
    std::FILE* f = opentext(path.c_str());
    if (!f) return fail("Error opening PPLOT");
    std::vector<std::string> lines;
    char buf[1024];
    while (lines.size() < std::size_t(5 * (kind + 1)) && rdline(buf, sizeof buf, f)) lines.push_back(buf);
    // A read that failed is no end of the file: the block is not taken.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return fail(filereadfailed(path).c_str());
    if (lines.size() < std::size_t(5 * (kind + 1))) return fail("Error reading PPLOT");
    const std::string* b = &lines[std::size_t(5 * kind)];

    std::vector<std::string> w = words(b[0].c_str());
    if (w.empty()) return fail("Error reading PPLOT");
    copytext(p.name, w[0].c_str());
    w = words(b[1].c_str());
    double v[3];
    if (w.size() < 3 || !number(w[0], &v[0]) || !number(w[1], &v[1]) || !number(w[2], &v[2]))
        return fail("Error reading PPLOT");
    p.centrex = v[0], p.centrey = v[1], p.unitspercm = v[2];
    w = words(b[2].c_str());
    if (w.size() < 2 || !number(w[0], &v[0]) || !number(w[1], &v[1])) return fail("Error reading PPLOT");
    p.finishx = v[0], p.finishy = v[1];
    w = words(b[3].c_str());
    int type = 0;
    if (w.size() < 7 || !whole(w[0], &type)) return fail("Error reading PPLOT");
    p.type = type;
    char* const cmds[] = {p.moveup, p.movedown, p.terminator, p.raisepen, p.penspeed, p.changepen};
    const std::size_t sizes[] = {sizeof p.moveup, sizeof p.movedown, sizeof p.terminator,
                                 sizeof p.raisepen, sizeof p.penspeed, sizeof p.changepen};
    for (int i = 0; i < 6; ++i) copytext(cmds[i], sizes[i], w[std::size_t(i) + 1].c_str());
    w = words(b[4].c_str());
    if (w.size() < 2) return fail("Error reading PPLOT");
    copytext(p.startplot, w[0].c_str());
    copytext(p.endplot, w[1].c_str());
    p.kind = plotterkind(p.name);
    if (p.kind == 3) return fail("Error reading PPLOT");
    return true;
}
