// The import options: one value (`importoptions`, struct ImportOptions below),
// read by the building operations (core/build.h) and the import finishing
// (core/finish.h), edited by the import options dialog and kept in the
// settings archive. The members keep their program-wide names as references
// (`symsrc` is `importoptions.symsrc`, ...), while the record as a whole can be
// copied, compared and reset.
#pragma once

// SHELX keywords that the SHELX reader passes over without asking.
constexpr int kMaxShxCmds = 100;

struct ImportOptions {
    int symsrc = 0;  // symmetry source: 0 the operator lines, 1 the symbol
    int typsrc = 0;  // atom-type source: 1 the file's type symbol, 0 the label
    char shxcmds[kMaxShxCmds][5] = {};  // SHELX keywords to ignore (shxignored, core/build.h)
    int nshxcmds = 0;

    bool operator==(const ImportOptions&) const = default;
};

// The one record of import options.
inline ImportOptions importoptions;

inline int& symsrc = importoptions.symsrc;
inline int& typsrc = importoptions.typsrc;
inline auto& shxcmds = importoptions.shxcmds;
inline int& nshxcmds = importoptions.nshxcmds;
