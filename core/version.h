// The program's version text and release date: the About box, the listing
// heads and the files the output writes name them.
#pragma once

inline constexpr char kVersText[] = "TESSARO V2.0.3 ";
inline constexpr char kVerDate[] = "(02/01/2016)";
