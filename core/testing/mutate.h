// Seeded mutation of a valid input, shared by the readers' replay tests.
#pragma once

#include <cstring>
#include <random>
#include <string>

// One to six random edits of seed, drawn from bytes and pieces that steer the
// readers: line ends, NUL, signs, digits, letters of the symbols, long runs.
inline std::string mutate(const std::string& seed, std::mt19937& rng, const char* spice) {
    std::string s = seed;
    std::size_t nspice = std::strlen(spice);
    auto pick = [&](std::size_t n) { return n == 0 ? std::size_t(0) : std::size_t(rng() % n); };
    int edits = 1 + int(rng() % 6);
    for (int e = 0; e < edits; ++e) {
        std::size_t at = pick(s.size() + 1);
        switch (rng() % 8) {
        case 0: if (at < s.size()) s[at] = spice[pick(nspice)]; break;
        case 1: s.insert(at, 1, spice[pick(nspice)]); break;
        case 2: if (at < s.size()) s[at] = char(rng()); break;
        case 3: s.erase(at, pick(12)); break;
        case 4: if (at < s.size()) s.insert(pick(s.size()), s.substr(at, pick(80))); break;
        case 5: s.insert(at, 1 + pick(150), spice[pick(nspice)]); break;
        case 6: s.insert(at, 1, '\0'); break;
        default: s.resize(at); break;
        }
    }
    return s;
}
