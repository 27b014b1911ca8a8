// The reader of Ravel ATOMS input files (the crystal description: title,
// space group, cell and atoms).
#pragma once

// The reader (FormatCode 20): options, file, parse, finishing. With open 1,
// impfp is the file.
bool rdravel(int open);
