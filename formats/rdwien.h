// The readers of two fixed-layout files written by other programs: WIEN2K
// struct files (rdwien.cpp) and the zeolite framework data of the
// International Zeolite Association (rdiza.cpp).
#pragma once

struct ReadInput;
struct ReadRecord;

// FmtWien2k, formats/readrecord.h. Refused after its note when a line is
// missing, an atom block does not start with its ATOM line, or a count, a
// cell value or a multiplicity is no number.
void readwien(const ReadInput& in, ReadRecord& out);
// FmtIza, the same way, data set 0 starting with the identity as its one
// operator line. Refused after its note when a cell value is no number.
void readiza(const ReadInput& in, ReadRecord& out);
