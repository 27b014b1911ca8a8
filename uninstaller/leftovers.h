// Leftover files after removal: what the product left in its installation
// folder, its VirtualStore copy and the folders the installer created; harmless
// auxiliary files go by themselves, the rest by the user's (or the switches')
// answer; then the installation folder and the listed program folders go.
#pragma once

#include <string>
#include <vector>

namespace unin {

struct UninstallRun;   // uninstaller/run.h

inline constexpr int MaxLeftoverParents = 2000;

// The whole leftover step.
void RemoveLeftoverFiles(UninstallRun& run);
// Its parts: the scan into FoundFileList, the automatic removals with their
// parent clean-up, and what follows the answer.
void ScanLeftovers(UninstallRun& run);
void RemoveHarmlessLeftovers(UninstallRun& run);
void CleanUpLeftoverParents(UninstallRun& run);

}  // namespace unin
