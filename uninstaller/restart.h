// The restart machinery: files deleted or replaced when Windows next starts.
#pragma once

#include <string>

namespace unin {

// Deletes source (empty target) or replaces target by source when Windows next
// starts; every error is ignored. On the NT family through the system's delayed
// move; the Windows 9x forms (WinInit.ini, the restart list) belong to the file
// step.
void ReplaceFileAtRestart(int osPlatform, const std::string& windowsFolder, const std::string& source,
                          const std::string& target);
// The short (8.3) form of an existing path; empty when the path does not exist or has none.
std::string ShortPathName(const std::string& path);

}  // namespace unin
