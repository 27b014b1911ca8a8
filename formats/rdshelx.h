// The reader of SHELX instruction and result files (.ins, .res).
#pragma once

// The reader (FormatCode 2): options, file, parse (with include files),
// finishing. With open 1, impfp is the file.
bool rdshelx(int open);
