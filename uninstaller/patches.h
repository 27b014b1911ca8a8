// Patches come off in the order their commands stand in the parent product's
// <RUNPROGRAMS> section: the order check before an interactive removal, and the
// clean-up of the parent's section once the patch is gone.
#pragma once

#include <string>

namespace unin {

struct UninstallRun;   // uninstaller/run.h

// True when this patch may be removed now (its command is the first of the
// parent's last <RUNPROGRAMS> section); sets BlockingPatch. A patch that can no
// longer be removed also loses its entry in the list of installed programs.
bool CheckPatchOrder(UninstallRun& run, const std::string& parentFile);
// The refusal text for BlockingPatch.
std::string PatchRefusalText(UninstallRun& run);
// Takes this patch's command lines out of the parent's <RUNPROGRAMS> section;
// the parent is rewritten only when a line goes, replaced in one step with its
// attributes kept, and every other byte stays as it was.
void RemoveFromParentRunPrograms(UninstallRun& run, const std::string& parentFile);

}  // namespace unin
