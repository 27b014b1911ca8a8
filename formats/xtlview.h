// The reader of XTLVIEW structure files (FormatCode 10).
#pragma once

// With open 1, impfp is the import file; otherwise the options dialog and the
// file chooser run first. True when a data set went to finishimport.
bool rdxtl(int open);
