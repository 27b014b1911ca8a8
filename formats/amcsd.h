// The reader of the American Mineralogist structure database's text files
// (FormatCode 13).
#pragma once

// With open 1, impfp is the import file; otherwise the options dialog and the
// file chooser run first. True when a data set went to finishimport.
bool rdamc(int open);
