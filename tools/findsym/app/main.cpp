// findsym: reads the symmetry-search input on standard input and writes
// "findsym.log" in the current folder. On bad input it writes nothing, reports on
// standard error and exits with 1.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/findsym/findsym.h"

int main() {
    constexpr std::size_t maxinput = 64u << 20;
    try {
        std::string input;
        char buf[65536];
        std::size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, stdin)) > 0) {
            if (input.size() + got > maxinput) {
                std::fprintf(stderr, "findsym: the input is larger than %zu MiB\n", maxinput >> 20);
                return 1;
            }
            input.append(buf, got);
        }
        if (std::ferror(stdin)) {
            std::fprintf(stderr, "findsym: cannot read the standard input\n");
            return 1;
        }
        std::string err;
        if (!findsym::runfindsym(input, "findsym.log", err)) {
            std::fprintf(stderr, "findsym: %s\n", err.c_str());
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "findsym: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "findsym: unexpected failure\n");
    }
    return 1;
}
