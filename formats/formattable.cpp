#include "formats/formattable.h"

#include "formats/amcsd.h"     // readamc
#include "formats/fdat.h"      // readfdat
#include "formats/icsd.h"      // readicsd, kIcsdWriter, kCansndWriter, kIcsdoWriter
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

// The finishing of each kind of file.
constexpr FinishTraits kPlain{};
constexpr FinishTraits kCartesianAtoms{.cartesianatoms = true};
constexpr FinishTraits kPerGeneral{.occpergeneral = true};
constexpr FinishTraits kMmcifMatrix{.mmcifmatrix = true};
constexpr FinishTraits kOrigin2{.origin2 = true};

constexpr FormatTraits kTraits[kNumImportCodes] = {
    {FmtFree, nullptr, &kFreeWriter, false, kPlain, readfree},
    {FmtFdat, nullptr, nullptr, true, kPlain, readfdat},
    {FmtShelx, nullptr, &kShelxWriter, false, kPerGeneral, readshelx},
    {FmtCif, nullptr, &kCifWriter, false, kMmcifMatrix, readcif},
    {FmtDbws, rddbws, &kDbwsWriter, true, kPerGeneral},
    {FmtLhpm, rddbws, &kLhpmWriter, true, kPerGeneral},
    {FmtIcsdRetrieve, nullptr, &kIcsdWriter, false, kPlain, readicsd},
    {FmtIcsdCanSnd, nullptr, &kCansndWriter, false, kPlain, readicsd},
    {FmtIcsdOriginal, nullptr, &kIcsdoWriter, false, kPlain, readicsd},
    {FmtOrtep, rdortep, &kOrtepWriter, true, kPlain},
    {FmtXtlview, nullptr, nullptr, false, kPlain, readxtl},
    {FmtRietan, rdrietan, &kRietanWriter, false, kPerGeneral},
    {FmtGsas, rdgsas, &kGsasWriter, false, kOrigin2},
    {FmtAmc, nullptr, nullptr, false, kPlain, readamc},
    {FmtFullprof, rdfprof, &kFullprofWriter, false, kPerGeneral},
    {FmtPdb, nullptr, nullptr, false, kCartesianAtoms, readpdb},
    {FmtMolyx, nullptr, nullptr, false, kPlain, readmolyx},
    {FmtMot, nullptr, nullptr, false, kPlain},
    {FmtOnx, nullptr, nullptr, false, kPlain, readonx},
    {FmtIcsdFindit, nullptr, nullptr, false, kPlain, readicsd},
    {FmtRavel, nullptr, &kRavelWriter, false, kOrigin2, readravel},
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
