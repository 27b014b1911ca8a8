// The text window's coding: any bytes read as characters and written back in
// the coding found give the same bytes; edited text written in any coding
// reads back as the same characters, and only UTF-8 comes out as UTF-8.
#include <string>
#include <string_view>

#include "core/textcodec.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const TextCoding coding = textcoding(bytes);
    const std::u32string text = decodetext(bytes, coding);
    FUZZ_CHECK(encodetext(text, coding) == bytes);
    FUZZ_CHECK(coding == TextCoding::Latin1 || text.size() <= bytes.size());
    FUZZ_CHECK(coding == TextCoding::Utf8 || text.size() == bytes.size());
    // The text as typed into: each of its characters doubled, with one above
    // Latin-1 when the input asks for it, written in either coding.
    std::u32string edited;
    for (char32_t c : text) edited += {c, c};
    if (size > 0 && data[0] == 0xFF) edited += U'\u20ac';
    for (TextCoding want : {TextCoding::Utf8, TextCoding::Latin1}) {
        const std::string out = encodetext(edited, want);
        const TextCoding back = textcoding(out);
        FUZZ_CHECK(decodetext(out, back) == edited);
        FUZZ_CHECK(want == TextCoding::Latin1 || back == TextCoding::Utf8);
    }
    const std::size_t nul = firstnul(text);
    FUZZ_CHECK(nul == std::u32string::npos || text[nul] == 0);
    return 0;
}
