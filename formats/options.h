// Export options that only the structure-file writers read (the temperature-factor
// choices are with the conversion, core/tempfactor.h; the import options with the
// building operations, core/import_options.h).
#pragma once

#include "core/statename.h"

TESSARO_STATENAME inline int nomultocc = 0;
