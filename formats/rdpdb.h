// The reader of Protein Data Bank coordinate files.
#pragma once

#include "core/xtal.h"  // Document

struct ReadInput;
struct ReadRecord;

// The reader (FmtPdb), formats/readrecord.h: the header, the SCALE record
// and the Cartesian atoms. The atoms take one block of the size the file's
// atom records need.
void readpdb(const ReadInput& in, ReadRecord& out);
// Sets the SCALE record of d to the identity with no translation.
void pdbidentity(Document& d);
