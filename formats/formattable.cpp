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
#include "formats/rietveld.h"  // readgsas, readdbws, readlhpm, readortep, readrietan, readfprof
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
    {FmtFree, &kFreeWriter, false, kPlain, readfree},
    {FmtFdat, nullptr, true, kPlain, readfdat},
    {FmtShelx, &kShelxWriter, false, kPerGeneral, readshelx},
    {FmtCif, &kCifWriter, false, kMmcifMatrix, readcif},
    {FmtDbws, &kDbwsWriter, true, kPerGeneral, readdbws},
    {FmtLhpm, &kLhpmWriter, true, kPerGeneral, readlhpm},
    {FmtIcsdRetrieve, &kIcsdWriter, false, kPlain, readicsd},
    {FmtIcsdCanSnd, &kCansndWriter, false, kPlain, readicsd},
    {FmtIcsdOriginal, &kIcsdoWriter, false, kPlain, readicsd},
    {FmtOrtep, &kOrtepWriter, true, kPlain, readortep},
    {FmtXtlview, nullptr, false, kPlain, readxtl},
    {FmtRietan, &kRietanWriter, false, kPerGeneral, readrietan},
    {FmtGsas, &kGsasWriter, false, kOrigin2, readgsas},
    {FmtAmc, nullptr, false, kPlain, readamc},
    {FmtFullprof, &kFullprofWriter, false, kPerGeneral, readfprof},
    {FmtPdb, nullptr, false, kCartesianAtoms, readpdb},
    {FmtMolyx, nullptr, false, kPlain, readmolyx},
    {FmtMot, nullptr, false, kPlain},
    {FmtOnx, nullptr, false, kPlain, readonx},
    {FmtIcsdFindit, nullptr, false, kPlain, readicsd},
    {FmtRavel, &kRavelWriter, false, kOrigin2, readravel},
    {FmtWien2k, nullptr, false, kPlain, readwien},
    {FmtIza, nullptr, false, kPlain, readiza},
    {FmtFchk, nullptr, false, kPlain},
    {FmtLog, nullptr, false, kPlain},
    {FmtAdf, nullptr, false, kPlain},
    {26, nullptr, false, kPlain},
};

constexpr bool incodeorder() {
    for (int i = 0; i < kNumImportCodes; ++i)
        if (kTraits[i].code != i) return false;
    return true;
}
static_assert(incodeorder(), "kTraits: row n is code n");

constexpr FormatTraits kNone = {-1, nullptr, false, kPlain};

}  // namespace

const FormatTraits& formattraits(FormatCode code) {
    return code >= 0 && code < kNumImportCodes ? kTraits[code] : kNone;
}
