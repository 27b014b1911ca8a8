#include "uninstaller/restart.h"

#include "uninstaller/platform.h"
#include "uninstaller/state.h"

namespace unin {

std::string ShortPathName(const std::string& path) { return platform().shortPathName(path); }

void ReplaceFileAtRestart(int osPlatform, const std::string& windowsFolder, const std::string& source,
                          const std::string& target) {
    std::string s = ShortPathName(source);
    std::string t = ShortPathName(target);
    // A path without a short form (a target that does not exist yet) is named as
    // it stands: an empty target would turn the replacement into a deletion.
    if (s.empty()) s = source;
    if (t.empty()) t = target;
    if (osPlatform == 2 && !s.empty()) platform().moveFileAtRestart(s, t);
}

}  // namespace unin
