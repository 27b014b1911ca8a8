#include "formats/export.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "core/defs.h"         // formatname
#include "core/sgservices.h"   // sgfromxyz
#include "core/tempfactor.h"
#include "core/ui.h"
#include "core/xtal.h"
#include "formats/options.h"
#include "formats/owndata.h"   // tfkindof, tfuformof
#include "formats/writers.h"   // occelement
#include "core/elements.h"     // elementsymbol

int tfwsel(const Document& from, int set, const TfOptions& opts) {
    int k = tfkindof(from, set);
    if (!(k == 2 || k == 3 || k == 5 || k == 6 || opts.tfmode == 3)) return 0;
    if (opts.tfmode == 0) return tfuformof(from, set);
    if (opts.tfmode == 1 || opts.tfmode == 3) return opts.tfanipref + 1;
    return 0;
}

bool tfwani(const Document& from, int set, const TfOptions& opts) {
    int k = tfkindof(from, set);
    return opts.tfmode == 3 || (k > 1 && k != 4 && opts.tfmode != 2);
}

bool tfwiso(const Document& from, int set, const TfOptions& opts) {
    int k = tfkindof(from, set);
    return opts.tfmode == 2 || (k > 0 && k != 2 && k != 5 && opts.tfmode != 3);
}

void elcount(Document& from, int set) {
    struct Count {
        std::string symbol;
        int n;
    };
    std::vector<Count> table;
    AtomSite* atoms = from.inat[set == 0 ? 0 : 1];
    int n = from.natoms(set == 0 ? 0 : 1);
    for (int i = 0; atoms && i < n; ++i) {
        AtomSite& a = atoms[i];
        for (int k = 0; k < a.nocc && k < kMaxOcc; ++k) {
            SiteOccupant& o = a.occ[k];
            // By the element the writers write: the symbol of the
            // occupant's element ("FE+3" and "Fe" count as Fe).
            std::string sym = o.element;
            const int el = occelement(o);
            if (sym == "OH2" || sym == "OH1") sym = "O";
            else if (el >= 1) sym = elementsymbol(el);
            Count* found = nullptr;
            for (Count& c : table)
                if (c.symbol == sym) found = &c;
            if (found) o.elemidx = ++found->n;
            else {
                table.push_back({sym, 1});
                o.elemidx = 1;
            }
        }
    }
}

ExportChoice exportstart(const Document& d, const ExportOptions& opts) {
    ExportChoice c;
    c.set = d.natnew >= 1 ? 1 : 0;
    c.mode = opts.tfmode;
    c.anipref = opts.tfanipref;
    c.isopref = opts.tfisopref;
    c.nomult = opts.nomultocc != 0;
    return c;
}

std::string exportnote(FileFormat fmt) {
    struct Kinds {
        FileFormat code;
        const char* iso;
        const char* aniso;
    };
    static const Kinds kinds[] = {
        {FmtFree, "U/B", "U/beta"},         {FmtShelx, "U", "U"},
        {FmtCif, "U", "U"},                 {FmtDbws, "B", "beta"},
        {FmtLhpm, "B", "beta"},             {FmtIcsdRetrieve, "U/B", "U/beta"},
        {FmtIcsdCanSnd, "U/B", "U/beta"},   {FmtIcsdOriginal, "U/B", "U/beta"},
        {FmtOrtep, "U/B", "U/beta"},        {FmtRietan, "B", "beta"},
        {FmtGsas, "U", "U"},                {FmtFullprof, "B", "beta"},
        {FmtRavel, "no", "no"},
    };
    const char* iso = "no";
    const char* aniso = "no";
    for (const Kinds& k : kinds)
        if (k.code == fmt) {
            iso = k.iso;
            aniso = k.aniso;
        }
    std::string name = formatname(fmt);
    return name + " files support " + iso + " iso and " + aniso + " aniso";
}

int exportfinish(Document& d, const ExportChoice& c, int flag, ExportOptions& opts) {
    if (c.set == 1 && d.natnew <= 0) {
        msgbox("No atoms in New cell - must Transform", "Message");
        return -1;
    }
    if (c.set != 1 && d.natin <= 0) {
        msgbox(kNothingToExport, "Message");
        return -1;
    }
    if (flag) {
        static const char* const placeholders[] = {"custom", "shelx", "icsd", "ortep",
                                                   "cif",    "xtlview", "rietan"};
        const char* hm = d.xtal[c.set].hmsymbol;
        bool placeholder = false;
        for (const char* p : placeholders)
            if (strcasecmp(hm, p) == 0) placeholder = true;
        if (placeholder) {
            Answer a = askbox(std::string("The H-M space-group symbol is '") + hm +
                                  "' - do you want to try to derive a valid symbol from the xyz "
                                  "operators?",
                              "", Buttons::YesNoCancel);
            if (a == Answer::Cancel) return -1;
            if (a == Answer::Yes) {
                // The symbols of the set to be exported are derived, whichever set
                // is current now.
                int saved = d.iset;
                d.iset = c.set;
                bool stopped = false;
                sgfromxyz(d.xtal[d.iset], &stopped);
                d.iset = saved;
                // A centring or inversion question left unanswered stops the export.
                if (stopped) return -1;
            }
        }
    }
    opts.tfmode = c.mode;
    opts.tfanipref = c.anipref;
    opts.tfisopref = c.isopref;
    opts.nomultocc = c.nomult ? 1 : 0;
    return c.set;
}
