// Running an outside program from a test: a judge (gemmi, cctbx, pymatgen
// through python3) or a tool, through the shell.
#pragma once

#include <string>

// What the shell command cmd prints, standard output and standard error
// together in the order written, and its status as pclose gives it (0 for a
// program that ended with 0); status is -1, and nothing is printed, when the
// shell cannot start.
std::string runcommand(const std::string& cmd, int& status);
