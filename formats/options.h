// Export options that only the structure-file writers read (the temperature-factor
// choices are with the conversion, core/tempfactor.h; the import options with the
// import finishing, core/finish.h).
#pragma once

inline int nomultocc = 0;
