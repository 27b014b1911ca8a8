#include "formats/formattable.h"

#include "formats/amcsd.h"     // rdamc
#include "formats/fdat.h"      // rdfdat
#include "formats/icsd.h"      // rdicsd, kIcsdWriter, kCansndWriter, kIcsdoWriter
#include "formats/molyx.h"     // rdmolyx
#include "formats/onx.h"       // readonx
#include "formats/ravel.h"     // rdravel
#include "formats/rdcif.h"     // readcif
#include "formats/rdfree.h"    // rdfree
#include "formats/rdpdb.h"     // readpdb
#include "formats/rdshelx.h"   // readshelx
#include "formats/rdwien.h"    // rdwien, rdiza
#include "formats/rietveld.h"  // rdgsas, rddbws, rdortep, rdrietan, rdfprof
#include "formats/writers.h"   // the writers
#include "formats/xtlview.h"   // rdxtl

namespace {

// The finishing of each kind of file.
constexpr FinishTraits kPlain{};
constexpr FinishTraits kCartesianAtoms{.cartesianatoms = true};
constexpr FinishTraits kPerGeneral{.occpergeneral = true};
constexpr FinishTraits kMmcifMatrix{.mmcifmatrix = true};
constexpr FinishTraits kOrigin2{.origin2 = true};

constexpr FormatTraits kTraits[kNumImportCodes] = {
    {FmtFree, rdfree, &kFreeWriter, false, kPlain},
    {FmtFdat, rdfdat, nullptr, true, kPlain},
    {FmtShelx, nullptr, &kShelxWriter, false, kPerGeneral, readshelx},
    {FmtCif, nullptr, &kCifWriter, false, kMmcifMatrix, readcif},
    {FmtDbws, rddbws, &kDbwsWriter, true, kPerGeneral},
    {FmtLhpm, rddbws, &kLhpmWriter, true, kPerGeneral},
    {FmtIcsdRetrieve, rdicsd, &kIcsdWriter, false, kPlain},
    {FmtIcsdCanSnd, rdicsd, &kCansndWriter, false, kPlain},
    {FmtIcsdOriginal, rdicsd, &kIcsdoWriter, false, kPlain},
    {FmtOrtep, rdortep, &kOrtepWriter, true, kPlain},
    {FmtXtlview, rdxtl, nullptr, false, kPlain},
    {FmtRietan, rdrietan, &kRietanWriter, false, kPerGeneral},
    {FmtGsas, rdgsas, &kGsasWriter, false, kOrigin2},
    {FmtAmc, rdamc, nullptr, false, kPlain},
    {FmtFullprof, rdfprof, &kFullprofWriter, false, kPerGeneral},
    {FmtPdb, nullptr, nullptr, false, kCartesianAtoms, readpdb},
    {FmtMolyx, rdmolyx, nullptr, false, kPlain},
    {FmtMot, nullptr, nullptr, false, kPlain},
    {FmtOnx, nullptr, nullptr, false, kPlain, readonx},
    {FmtIcsdFindit, rdicsd, nullptr, false, kPlain},
    {FmtRavel, rdravel, &kRavelWriter, false, kOrigin2},
    {FmtWien2k, rdwien, nullptr, false, kPlain},
    {FmtIza, rdiza, nullptr, false, kPlain},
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
