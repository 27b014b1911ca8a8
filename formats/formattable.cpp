#include "formats/formattable.h"

#include "formats/amcsd.h"     // readamc
#include "formats/fdat.h"      // readfdat
#include "formats/icsd.h"      // readicsd, wricsd, wrcansnd, wricsdo
#include "formats/molyx.h"     // readmolyx
#include "formats/onx.h"       // readonx
#include "formats/ravel.h"     // readravel
#include "formats/rdcif.h"     // readcif
#include "formats/rdfree.h"    // readfree
#include "formats/rdpdb.h"     // readpdb
#include "formats/rdshelx.h"   // readshelx
#include "formats/rdwien.h"    // readwien, readiza
#include "formats/rietveld.h"  // rdgsas, rddbws, rdortep, rdrietan, rdfprof
#include "formats/writers.h"   // the writers
#include "formats/xtlview.h"   // readxtl

namespace {

// Adapters of the writers whose arguments differ.
bool writedbws(Document& from, int set, const ExportOptions& opts) { return wrlhpm(from, set, opts, 1); }
bool writelhpm(Document& from, int set, const ExportOptions& opts) { return wrlhpm(from, set, opts, 0); }

// The finishing of each kind of file.
constexpr FinishTraits kPlain{};
constexpr FinishTraits kCartesianAtoms{.cartesianatoms = true};
constexpr FinishTraits kPerGeneral{.occpergeneral = true};
constexpr FinishTraits kMmcifMatrix{.mmcifmatrix = true};
constexpr FinishTraits kOrigin2{.origin2 = true};

constexpr FormatTraits kTraits[kNumImportCodes] = {
    {FmtFree, nullptr, wrfree, false, kPlain, readfree},
    {FmtFdat, nullptr, nullptr, true, kPlain, readfdat},
    {FmtShelx, nullptr, wrshelx, false, kPerGeneral, readshelx},
    {FmtCif, nullptr, wrcif, false, kMmcifMatrix, readcif},
    {FmtDbws, rddbws, writedbws, true, kPerGeneral},
    {FmtLhpm, rddbws, writelhpm, true, kPerGeneral},
    {FmtIcsdRetrieve, nullptr, wricsd, false, kPlain, readicsd},
    {FmtIcsdCanSnd, nullptr, wrcansnd, false, kPlain, readicsd},
    {FmtIcsdOriginal, nullptr, wricsdo, false, kPlain, readicsd},
    {FmtOrtep, rdortep, wrortep, true, kPlain},
    {FmtXtlview, nullptr, nullptr, false, kPlain, readxtl},
    {FmtRietan, rdrietan, wrrietan, false, kPerGeneral},
    {FmtGsas, rdgsas, wrgsas, false, kOrigin2},
    {FmtAmc, nullptr, nullptr, false, kPlain, readamc},
    {FmtFullprof, rdfprof, wrfprof, false, kPerGeneral},
    {FmtPdb, nullptr, nullptr, false, kCartesianAtoms, readpdb},
    {FmtMolyx, nullptr, nullptr, false, kPlain, readmolyx},
    {FmtMot, nullptr, nullptr, false, kPlain},
    {FmtOnx, nullptr, nullptr, false, kPlain, readonx},
    {FmtIcsdFindit, nullptr, nullptr, false, kPlain, readicsd},
    {FmtRavel, nullptr, wrravel, false, kOrigin2, readravel},
    {FmtWien2k, nullptr, nullptr, false, kPlain, readwien},
    {FmtIza, nullptr, nullptr, false, kPlain, readiza},
    {FmtFchk, nullptr, nullptr, false, kPlain},
    {FmtLog, nullptr, nullptr, false, kPlain},
    {FmtAdf, nullptr, nullptr, false, kPlain},
    {26, nullptr, nullptr, false, kPlain},
};

constexpr bool incodeorder() {
    for (int i = 0; i < kNumImportCodes; ++i)
        if (kTraits[i].code != i) return false;
    return true;
}
static_assert(incodeorder(), "kTraits: row n is code n");

constexpr FormatTraits kNone = {-1, nullptr, nullptr, false, kPlain};

}  // namespace

const FormatTraits& formattraits(FormatCode code) {
    return code >= 0 && code < kNumImportCodes ? kTraits[code] : kNone;
}
