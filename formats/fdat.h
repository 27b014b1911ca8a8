// The reader of CCDC FDAT files (FormatCode 1).
#pragma once

// With open 1, imppath names the import file; otherwise the options dialog and
// the file chooser run first. The file is read as a Fortran unit. True when
// an entry went to finishimport.
bool rdfdat(int open);
