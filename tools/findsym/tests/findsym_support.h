// Helpers of the findsym tests: test files, orbit membership, the log read back as
// the full-cell transformation reads it, and running the built program.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/lines.h"
#include "tools/findsym/findsym.h"

namespace findsym_test {

using findsym::Vec3;

inline std::string datafile(const std::string& name) {
    return std::string(TESSARO_SOURCE_DIR) + "/tools/findsym/tests/data/" + name;
}

inline std::string readfile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// xyz equals one of the orbit's points plus one of the centring vectors, modulo 1.
inline bool onorbit(const Vec3& xyz, const std::vector<Vec3>& orbit, const std::vector<Vec3>& centring) {
    for (const auto& p : orbit) {
        for (const auto& t : centring) {
            bool same = true;
            for (int k = 0; k < 3; ++k) {
                double d = xyz[k] - p[k] - t[k];
                if (std::fabs(d - std::round(d)) > 1e-5) same = false;
            }
            if (same) return true;
        }
    }
    return false;
}

inline std::vector<std::string> splitlog(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream s(log);
    for (std::string l; std::getline(s, l);) lines.push_back(l);
    return lines;
}

struct ReadAtom {
    int n = 0;
    Vec3 xyz{};  // less the origin, reduced into the cell
};

struct ReadBack {
    std::string hmsymbol;
    int sgnumber = 0;
    Vec3 origin{};
    std::array<double, 6> cell{};
    std::vector<ReadAtom> atoms;
    int errors = 0;  // lines that did not parse
};

// Reads the log as the full-cell transformation does: lines of at most 127
// characters, each treated by the first of the four texts it holds.
inline ReadBack readlog(const std::string& log) {
    ReadBack rb;
    std::FILE* f = std::tmpfile();
    std::fwrite(log.data(), 1, log.size(), f);
    std::rewind(f);
    char line[128];
    auto reduce = [](double v) {
        while (v >= 0.99999) v -= 1;
        while (v < -0.00001) v += 1;
        return v;
    };
    while (rdline(line, 128, f)) {
        char text[128] = "";
        if (std::strstr(line, "Space Group")) {
            int number = 0;
            if (scanline(line, " %s %s %d %s %s", text, text, &number, text, text) == 0) {
                ++rb.errors;
            } else {
                rb.hmsymbol = text;
                rb.sgnumber = number;
            }
        } else if (std::strstr(line, "Origin at")) {
            if (scanline(line, " %s %s %lf %lf %lf", text, text, &rb.origin[0], &rb.origin[1], &rb.origin[2]) == 0)
                ++rb.errors;
        } else if (std::strstr(line, "Values of a,b,c")) {
            if (!rdline(line, 128, f)) break;
            auto& c = rb.cell;
            if (scanline(line, " %lf %lf %lf %lf %lf %lf", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]) == 0)
                ++rb.errors;
        } else if (std::strstr(line, "Wyckoff position")) {
            if (!rdline(line, 128, f)) break;
            ReadAtom a;
            double x[3];
            if (scanline(line, " %d %lf %lf %lf", &a.n, &x[0], &x[1], &x[2]) == 0) {
                ++rb.errors;
                continue;
            }
            for (int k = 0; k < 3; ++k) a.xyz[k] = reduce(x[k] - rb.origin[k]);
            rb.atoms.push_back(a);
        }
    }
    std::fclose(f);
    return rb;
}

struct RunResult {
    int status = -1;  // exit code, or -1 when the program did not end normally
    std::string out, err;
};

// Runs the built findsym in folder dir with the file input as standard input.
inline RunResult runprogram(const std::string& dir, const std::string& input) {
    RunResult r;
    std::string outpath = dir + "/stdout.txt", errpath = dir + "/stderr.txt";
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(input.c_str(), O_RDONLY);
        int out = open(outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::string prog = std::string(TESSARO_BIN_DIR) + "/findsym";
        execl(prog.c_str(), "findsym", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.out = readfile(outpath);
    r.err = readfile(errpath);
    std::remove(outpath.c_str());
    std::remove(errpath.c_str());
    return r;
}

}  // namespace findsym_test
