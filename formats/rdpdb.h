// The reader of Protein Data Bank coordinate files.
#pragma once

// The reader (FormatCode 15): options, file, parse, finishing. With open 1,
// impfp is the file.
bool rdpdb(int open);
// Sets pdbscale to the identity with no translation.
void pdbidentity();
