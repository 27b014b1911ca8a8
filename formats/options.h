// The export options: one value (`exportoptions`, struct ExportOptions below),
// edited by the export dialog and kept in the settings archive. The writers
// take the record they go by as a parameter; the temperature-factor choices
// are the part that the conversion reads (TfOptions, core/tempfactor.h). The
// import options are with the building operations, core/import_options.h.
#pragma once

#include "core/tempfactor.h"  // TfOptions

struct ExportOptions : TfOptions {
    int nomultocc = 0;  // "Remove multiple occupancies": only the first occupant of a site

    bool operator==(const ExportOptions&) const = default;
};

// The one record of export options.
inline ExportOptions exportoptions;
