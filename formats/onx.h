// The reader of the drawing program's .ONX structure files (FormatCode 18).
#pragma once

// With open 1, impfp is the import file; otherwise the options dialog and the
// file chooser run first. True when the structure went to finishimport.
bool rdonx(int open);
