#include "diffraction/scatfac.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/textfile.h"  // opentext
#include "core/lines.h"  // scanfile
#include "core/paths.h"  // progfile
#include "core/ui.h"

namespace {
// A failure to open or read the table was said since it last read whole.
bool failuresaid = false;
}  // namespace

std::optional<ScatteringTable> loadscat(const ProgramFolders& folders, int rows, bool repeat) {
    const std::string path = progfile(folders, "SCATFAC.DAT");
    std::FILE* f = opentext(path.c_str());  // only a plain file: a FIFO would wait
    if (!f) {
        if (repeat || !failuresaid) msgbox("Scattering factor file open failed", "Message");
        failuresaid = true;
        return std::nullopt;
    }
    ScatteringTable table;
    std::vector<ScatRow>& read = table.rows;
    const int room = std::max(rows, 0);
    read.reserve(std::size_t(room));
    // The table's room bounds the reading: records beyond it are not read.
    while (int(read.size()) < room) {
        int number = 0;
        char word[64];
        if (scanfile(f, "%d %s", &number, word) != 2) break;
        double v[10] = {};
        int got = 0;
        while (got < 10 && scanfile(f, "%f", &v[got]) == 1) ++got;
        int check = 0;
        if (scanfile(f, "%d", &check) != 1) break;
        if (check != int(read.size()) + 1) {
            msgbox("Missing or extra scattering factor", "Message");
            break;
        }
        read.push_back(ScatRow{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]});
    }
    // A read that failed is no end of the file: the rows after it would be
    // missing, and their atoms would scatter nothing. No row is kept.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        if (repeat || !failuresaid) msgbox(filereadfailed(path), "Message");
        failuresaid = true;
        return std::nullopt;
    }
    failuresaid = false;
    return table;
}

bool scatreadable(const ProgramFolders& folders, int rows) { return loadscat(folders, rows).has_value(); }

int scatrow(const ScatteringTable& table, const SiteOccupant& occ) {
    const long long n = table.size();
    long long r = (long long)occ.scatno - 1;
    if (r > 100) r = (r - 101) % 100 + 1;
    if (r >= 0 && r < n) return int(r);
    long long t = (long long)occ.type - 1;
    if (t >= 0 && t < n) return int(t);
    return -1;
}

double formfactor(const ScatRow& w, double s2) {
    return w.a1 * std::exp(-w.b1 * s2) + w.a2 * std::exp(-w.b2 * s2) + w.a3 * std::exp(-w.b3 * s2) +
           w.a4 * std::exp(-w.b4 * s2) + w.c;
}
