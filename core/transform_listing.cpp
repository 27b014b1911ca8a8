// The text of the "Transformed Data" listing, written from the record of what a
// transformation did (core/transform_listing.h).
#include "core/transform_listing.h"

#include <cstdio>
#include <type_traits>

#include "core/defs.h"
#include "core/savefile.h"
#include "core/ui.h"          // msgbox
#include "core/textutil.h"  // datetime
#include "core/version.h"   // kVersText, kVerDate
#include "core/xtal.h"      // SymKind

namespace {

using Record = TransformRecord;

// The cell array holds the three edges and then the three angles in radians, which are divided by
// degtorad so that they print in degrees. The volume line ends without a newline, so each caller
// finishes it: the old cell with a bare newline, the new cell with its volume ratio.
void writecell(std::FILE* f, const double* c, double volume) {
    std::fprintf(f, " a = %f, b = %f, c = %f\n alpha = %f, beta = %f, gamma = %f\n", c[0], c[1], c[2],
                 c[3] / degtorad, c[4] / degtorad, c[5] / degtorad);
    std::fprintf(f, " volume = %f", volume);
}

// All three values use the one format string from the record (numfmt or numfmtsp), and nothing is
// put between them, so the format itself must carry the spacing between columns.
void coordinates(std::FILE* f, const char* format, const double xyz[3]) {
    for (int c = 0; c < 3; ++c) std::fprintf(f, format, xyz[c]);
}

// Writes nothing for a line without a vector, so a row then ends after its coordinates (or after
// its merge count).
void vector(std::FILE* f, const Record::Line& a) {
    if (a.hasvec) std::fprintf(f, " %7.3f %7.3f %7.3f   %g", a.vec[0], a.vec[1], a.vec[2], a.veclen);
}

// Writes the steps of one record; the number formats are the record's.
struct StepWriter {
    // Every step of the record is written to this stream in turn.
    std::FILE* f;
    // The record whose steps are being written; only its number formats are read here, to set the
    // width of the coordinates.
    const Record& r;

    // A symbol line follows only for a group taken from a symbol or given as custom lines; any
    // other symmetry kind leaves the old cell without one.
    void operator()(const Record::OldCell& s) const {
        std::fputs("\n Old unit cell parameters:\n\n", f);
        writecell(f, s.cell, s.volume);
        std::fputs("\n", f);
        if (s.symkind == SymFromSymbol)
            std::fprintf(f, " Old Symmetry - Space group: %s\n", s.symbol);
        else if (s.symkind == SymCustom)
            std::fprintf(f, " Old Symmetry - Custom: %s\n", s.symbol);
    }
    void operator()(const Record::Tolerance& s) const { std::fprintf(f, "\n Tolerance: %g \n", s.value); }
    void operator()(const Record::PreSymmetry& s) const {
        std::fprintf(f, "\n Pre-symmetry translations: %8.3f  %8.3f  %8.3f\n", s.t[0], s.t[1], s.t[2]);
    }
    void operator()(const Record::Matrix& s) const {
        std::fprintf(f, "\n Pre-matrix translations: %8.3f  %8.3f  %8.3f\n", s.mattrans[0], s.mattrans[1],
                     s.mattrans[2]);
        std::fputs("\n Conversion matrix:\n\n", f);
        for (int i = 0; i < 3; ++i)
            std::fprintf(f, " %8.3f  %8.3f  %8.3f\n", s.xmat[i][0], s.xmat[i][1], s.xmat[i][2]);
        std::fprintf(f, "\n Post-matrix translations: %8.3f  %8.3f  %8.3f\n", s.pretrans[0], s.pretrans[1],
                     s.pretrans[2]);
    }
    // Atom and operator are counted from 1: the reduction records the position's index plus one
    // and the operator loop's j, which starts at 1.
    void operator()(const Record::NotInCell& s) const {
        std::fprintf(f, "   Atom %d Sym. elem. %d  not in cell\n", s.atom, s.op);
    }
    void operator()(const Record::CellFull& s) const {
        std::fprintf(f, s.newcell ? "New allocation for new unit cell failed: %d \n"
                                  : "New allocation for unit cell failed: %d \n",
                     s.count);
    }
    // The Vector and Length heading is added only when at least one line has a vector. The first
    // column is a running count from 1, separate from the source atom number printed after the
    // label.
    void operator()(const Record::Positions& s) const {
        std::fputs(s.newcell ? "\n All atoms in new unit cell (crystal coordinates)\n"
                             : "\n All atoms in old unit cell (crystal coordinates)\n",
                   f);
        std::fputs("              Input   Type           Coordinates", f);
        bool anyvec = false;
        for (const Record::Line& a : s.lines) anyvec = anyvec || a.hasvec;
        if (anyvec) std::fputs("               Vector         Length", f);
        std::fputs("\n\n", f);
        int k = 0;
        for (const Record::Line& a : s.lines) {
            std::fprintf(f, " %4d %6.6s  %4d  %4d", ++k, a.label, a.source, a.type);
            std::fputs("  ", f);
            coordinates(f, r.numfmt, a.xyz);
            vector(f, a);
            std::fputs("\n", f);
        }
    }
    // The heading appears only when there are pairs, while moved sites are listed in either case.
    // The printed total is the sum of the two occupancies, which mergepartners allows up to a full
    // site.
    void operator()(const Record::Partners& s) const {
        if (!s.pairs.empty())
            std::fputs("\n Partial atoms closer than the tolerance, kept as occupants of one site:\n", f);
        for (const auto& p : s.pairs)
            std::fprintf(f, "    %-6.6s %8.4f  +  %-6.6s %8.4f  = %8.4f   (%.4f A apart)\n", p.keep, p.keepocc,
                         p.drop, p.dropocc, p.keepocc + p.dropocc, p.distance);
        for (const auto& m : s.moved) {
            std::fprintf(f, "    %-6.6s site at the occupancy-weighted mean of its occupants (moved %.4f A):",
                         m.label, m.distance);
            coordinates(f, r.numfmt, m.xyz);
            std::fputs("\n", f);
        }
    }
    // Option -1 prints P1, and option 0 prints the symbol when one was given. Any other option
    // prints nothing here; under option 1 the symmetry cycles run FINDSYM, and the Findsym step
    // writes the group it found.
    void operator()(const Record::NewSymmetry& s) const {
        if (s.newsymopt == -1)
            std::fputs("\n New Symmetry - None - space group P1\n", f);
        else if (s.newsymopt == 0 && s.symkind == SymFromSymbol)
            std::fprintf(f, "\n New Symmetry - Space group: %s\n", s.symbol);
        else if (s.newsymopt == 0 && s.symkind == SymCustom)
            std::fprintf(f, "\n New Symmetry - Custom: %s\n", s.symbol);
    }
    // Finishes the volume line that writecell leaves open.
    void operator()(const Record::NewCell& s) const {
        std::fputs("\n New unit cell parameters:\n\n", f);
        writecell(f, s.cell, s.volume);
        std::fprintf(f, ", vol. ratio = %6.2f\n", s.ratio);
    }
    void operator()(const Record::InputSymmetry& s) const {
        if (s.symkind == SymFromSymbol)
            std::fprintf(f, " New Symmetry - Space group: %s\n", s.symbol);
        else if (s.symkind == SymCustom)
            std::fprintf(f, " New Symmetry - Custom: %s\n", s.symbol);
    }
    void operator()(const Record::NoSymmetry&) const { std::fputs(" New Symmetry - none given\n", f); }
    // The kept atom is printed as the old atom and the other as the new one, both with the spaced
    // format numfmtsp.
    void operator()(const Record::Clash& s) const {
        std::fputs(s.oldlattice ? "\nCoincident atoms are different types (old lattice vectors)\n"
                                : "\nCoincident atoms are different types (new lattice vectors)\n",
                   f);
        std::fprintf(f, "    Old atom: %-6.6s  %3d", s.kept.label, s.kept.type);
        coordinates(f, r.numfmtsp, s.kept.xyz);
        std::fputs("\n", f);
        std::fprintf(f, "    New atom: %-6.6s  %3d", s.other.label, s.other.type);
        coordinates(f, r.numfmtsp, s.other.xyz);
        std::fputs("\n", f);
    }
    void operator()(const Record::Merged& s) const {
        std::fputs("\n Atoms of one element on one position, merged into the first:\n", f);
        for (const auto& p : s.pairs)
            std::fprintf(f, "    %-6.6s %8.4f  <-  %-6.6s %8.4f\n", p.keep, p.keepocc, p.drop, p.dropocc);
    }
    // Unlike Positions, this list uses the spaced format and adds each line's merge count, three
    // digits wide, before any vector.
    void operator()(const Record::NewCellList& s) const {
        std::fputs("\n All atoms in new unit cell (crystal coordinates)\n"
                   "            Input  Type          Coordinates         No. Avd.",
                   f);
        if (s.anyvec) std::fputs("      Vector         Length", f);
        std::fputs("\n\n", f);
        int n = 0;
        for (const Record::Line& a : s.lines) {
            std::fprintf(f, " %4d  %6.6s %3d %3d", ++n, a.label, a.source, a.type);
            std::fputs("  ", f);
            coordinates(f, r.numfmtsp, a.xyz);
            std::fprintf(f, "%3d", a.nmerged);
            vector(f, a);
            std::fputs("\n", f);
        }
    }
    // The P1 case returns at once, so the subgroup line can only follow a table or lines result
    // that was marked trimmed. For example, a Lines result with 4 operators and trimmed set prints
    // the count and then why and the subgroup symbol.
    void operator()(const Record::OldGroup& s) const {
        switch (s.kind) {
            case Record::OldGroup::P1:
                std::fprintf(f, "\n %s: space group P1\n", s.why.c_str());
                return;
            case Record::OldGroup::Table:
                std::fprintf(f, "\n Old symmetry on the new axes: %d operators, space group %s\n", s.nops, s.symbol);
                break;
            case Record::OldGroup::Lines:
                std::fprintf(f, "\n Old symmetry on the new axes: %d operators\n", s.nops);
                break;
        }
        if (s.trimmed) std::fprintf(f, " %s: subgroup %s\n", s.why.c_str(), s.symbol);
    }
    // The log lines are written exactly as stored, with no newline added, so each line must end
    // with its own. The group line is written only when FINDSYM reported one.
    void operator()(const Record::Findsym& s) const {
        std::fputs("\n *** Finding symmetry with FINDSYM\n", f);
        for (const std::string& line : s.log) std::fputs(line.c_str(), f);
        std::fputs("\n *** End of FINDSYM output\n\n", f);
        if (s.found) std::fprintf(f, " New Symmetry (from FINDSYM) - Space group: %s\n", s.group);
    }
    // symmetrycycles builds these lines from data set 1's atoms after each reduction. The merge
    // count is how many positions join averaged into the atom: for a first position and two more
    // that matched it, the count is 3.
    void operator()(const Record::Unique& s) const {
        std::fputs("\n Symmetry-unique atoms in new unit cell (crystal coordinates)\n"
                   "               Type              Coordinates      No. avd.",
                   f);
        if (s.anyvec) std::fputs("      Vector        Length", f);
        std::fputs("\n\n", f);
        int n = 0;
        for (const Record::Line& a : s.lines) {
            std::fprintf(f, " %4d  %6.6s  %4d", ++n, a.label, a.type);
            std::fputs("  ", f);
            coordinates(f, r.numfmt, a.xyz);
            std::fprintf(f, "  %3d", a.nmerged);
            vector(f, a);
            std::fputs("\n", f);
        }
    }
    // The cycle number is the cycle just finished, counted from 1 in symmetrycycles, so the first
    // recycling prints 1.
    void operator()(const Record::Recycling& s) const {
        std::fprintf(f, "\n ***\tRecycling - cycle no. %d\n", s.cycle);
    }
    // The heading is written only when there are atoms. Each row gives the atom's number, its
    // label, the input atom it came from, and its coordinates.
    void operator()(const Record::Added& s) const {
        if (!s.atoms.empty())
            std::fputs("\n Atoms made by operators of the old group that the new cell's group lacks:\n", f);
        for (const auto& a : s.atoms) {
            std::fprintf(f, "    %4d  %6.6s  from input atom %d  ", a.n, a.label, a.from);
            coordinates(f, r.numfmt, a.xyz);
            std::fputs("\n", f);
        }
    }
    // Only label, type and coordinates are printed, without merge counts or vectors.
    void operator()(const Record::NewInput& s) const {
        std::fputs("\n Symmetry-unique atoms in new unit cell (crystal coordinates)\n"
                   "                  Type               Coordinates \n\n",
                   f);
        int n = 0;
        for (const Record::Line& a : s.lines) {
            std::fprintf(f, "    %4d  %6.6s  %4d", ++n, a.label, a.type);
            std::fputs("  ", f);
            coordinates(f, r.numfmt, a.xyz);
            std::fputs("\n", f);
        }
    }
};

}  // namespace

// The date and time are right-aligned in fields twelve characters wide. The mode line is written
// as it is directly after the file line, so it must begin with its own newline, as both lines
// passed by writelisting do.
void writehead(std::FILE* f, const char* date, const char* time, const std::string& file, const char* modeline) {
    std::fprintf(f, "%s %s  Date: %12s  Time: %12s", kVersText, kVerDate, date,
                 time);
    std::fprintf(f, "\nFile: %s\n", file.c_str());
    std::fputs(modeline, f);
}

// Takes the date and time at the moment of writing; datetime takes the time buffer first and the
// date second.
void writehead(std::FILE* f, const std::string& file, const char* modeline) {
    char date[9] = "", time[9] = "";
    datetime(time, date);
    writehead(f, date, time, file, modeline);
}

// The head uses the date and time stored in the record, so the listing shows when the run was made
// rather than when it was written. std::visit sends each step to the StepWriter overload for its
// type, so every kind of step needs one.
void writelisting(std::FILE* f, const TransformRecord& record) {
    writehead(f, record.date, record.time, record.file,
              record.fullcells ? "\nTransforming all atoms in unit cells\n" : "\nTransforming input atoms only\n");
    const StepWriter write{f, record};
    for (const TransformRecord::Step& step : record.steps) std::visit(write, step);
}

// The output file is opened before the run is called. If the open fails, the run never happens and
// an empty record is returned.
TransformRecord listedrun(const char* listname, const std::function<TransformRecord()>& run) {
    SaveFile out(listname);
    std::FILE* f = out.stream();
    if (!f) {
        msgbox(savefailed("Output file open failed - be sure directory is not write-protected"), "Message");
        return {};
    }
    TransformRecord rec = run();
    // A run refused before it began, or stopped by the user at one of its
    // questions, leaves the listing file as it was.
    if (!rec.begun || rec.stopped) return rec;
    writelisting(f, rec);
    // The file is committed only after the whole listing has been written. If the commit fails, a
    // message is shown and the record is still returned to the caller.
    if (!out.commit()) msgbox(savefailed("Output file write failed - the listing was not saved"), "Message");
    return rec;
}
