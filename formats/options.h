// Import and export options shared by the readers, writers and their dialogs.
#pragma once

// Export options.
inline int tfanipref = 0;
inline int tfisopref = 0;
inline int tfmode = 0;
inline int nomultocc = 0;

// Import options: symmetry source (0 operator lines, 1 the symbol) and atom-type
// source (1 the file's type symbol, 0 the label).
inline int symsrc = 0;
inline int typsrc = 0;

// SHELX keywords that the SHELX reader passes over without asking.
constexpr int kMaxShxCmds = 100;
inline char shxcmds[kMaxShxCmds][5];
inline int nshxcmds = 0;
