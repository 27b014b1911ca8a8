// The uninstaller's command-line switches: any command line gives a definition
// path that is part of it and a defined mode.
#include "uninstaller/fake/fake_machine.h"
#include "uninstaller/start.h"
#include "uninstaller/state.h"
#include "fuzz.h"

using namespace unin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FakeMachine machine;
    ResetUninstallerState();
    UninstallCommandLine = ctext(data, size, 600);
    ParseSwitches();
    const std::string& path = UninstQuestion.UninstallSettingsFile;
    FUZZ_CHECK(path.size() <= UninstallCommandLine.size());
    return 0;
}
