// Fixed-column fields of the refinement-program files.
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "formats/rietveld.h"

namespace {
bool endofline(char c) { return c == 0 || c == '\n' || c == '\r'; }
}  // namespace

std::string columns(const char* line, int from, int width) {
    std::string out;
    if (!line || from < 1 || width < 1) return out;
    int i = 0;
    while (i < from - 1 && !endofline(line[i])) ++i;
    if (i < from - 1) return out;
    for (int k = 0; k < width && !endofline(line[i + k]); ++k) out += line[i + k];
    return out;
}

std::string trimmedfield(const char* line, int from, int width) {
    std::string s = columns(line, from, width);
    std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    std::size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

bool colreal(const char* line, int from, int width, double& value) {
    std::string s = trimmedfield(line, from, width);
    if (s.empty()) return false;
    // Only a decimal number: no names such as "nan", no hexadecimal forms.
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-' || c == 'e' ||
              c == 'E'))
            return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool countfits(long long count) { return count <= INT_MAX - 10 && count >= INT_MIN; }

int prealloc(int count) {
    constexpr int kMostAhead = 100000;
    return count > kMostAhead ? kMostAhead : count;
}

bool edgematrix(double a, double b, double c, double alpha, double beta, double gamma, double rad,
                double m[3][3]) {
    double ca = std::cos(alpha * rad), cb = std::cos(beta * rad), cg = std::cos(gamma * rad);
    double sg = std::sin(gamma * rad);
    double root = 1 + 2 * ca * cb * cg - ca * ca - cb * cb - cg * cg;
    if (sg == 0 || !(root > 0)) return false;
    const double r[3][3] = {{a, 0, 0}, {b * cg, b * sg, 0}, {c * cb, c * (ca - cb * cg) / sg, c * std::sqrt(root) / sg}};
    std::memcpy(m, r, sizeof r);
    return true;
}
