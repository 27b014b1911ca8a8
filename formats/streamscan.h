// Fields of a text cursor read exactly as scanfile reads them from a stream:
// also when a conversion fails, which leaves the stream past the white space
// and the start of a number it took before the mismatch (a sign, "1e", "na"),
// and the next field or line is read from there.
#pragma once

#include <cstdio>
#include <string_view>

#include "core/lines.h"  // scanfile
#include "core/textcursor.h"

// scanfile on the rest of in; in moves past what the conversions took. -1
// when the first item fails (or no stream can be made of the text).
template <class... A>
int streamscan(TextCursor& in, const char* format, A&&... a) {
    const std::string_view rest = in.rest();
    // A stream read in place: "r" never writes to the buffer.
    std::FILE* f = fmemopen(const_cast<char*>(rest.data()), rest.size(), "r");
    if (!f) return -1;
    const int got = scanfile(f, format, static_cast<A&&>(a)...);
    const long used = std::ftell(f);
    std::fclose(f);
    if (used > 0) in.seek(in.tell() + used);
    return got;
}
