// Marks a namespace-scope variable that holds program-wide mutable state (not
// the document, not a settings record). scripts/docnames.py --state lists the
// logic that still reads or writes such state: it compiles with
// TESSARO_MARK_STATENAMES, which marks each name deprecated, and counts the
// warnings. A normal build defines the marker as nothing.
#pragma once

#ifdef TESSARO_MARK_STATENAMES
#define TESSARO_STATENAME [[deprecated("program-wide state")]]
#else
#define TESSARO_STATENAME
#endif
