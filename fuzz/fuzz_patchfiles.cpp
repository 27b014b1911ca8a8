// The files of the installation folder that the uninstall sequence reads besides
// the definition: the parent product's definition (patch order and its
// <RUNPROGRAMS> clean-up), the patch list and the overwritten-file index, read
// on the fake machine. Whatever the bytes, nothing outside the installation
// folder changes but the parent file, which only loses whole lines.
#include "uninstaller/definition.h"
#include "uninstaller/fake/fake_machine.h"
#include "uninstaller/folders.h"
#include "uninstaller/patches.h"
#include "uninstaller/sequence.h"
#include "uninstaller/run.h"
#include "fuzz.h"

using namespace unin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FakeMachine machine;
    static const std::string app = "C:\\Apps\\Tool";
    static UninstallRun run;
    ResetUninstallerState(run);
    GetSystemFolders(run);
    const std::string text(reinterpret_cast<const char*>(data), size);
    machine.putFile("C:\\keep.txt", "keep");
    machine.putFile("C:\\Apps\\other.dat", "keep");
    machine.putFile("C:\\Windows\\System32\\sys.dll", "keep");
    run.UninstQuestion.ActualCurDir = app;
    run.UninstQuestion.UninstallSettingsFile = app + "\\Fix\\qvlun.dat";
    run.ProductName = "Fix";
    run.ProductVersion = " 1";

    // The parent file.
    const std::string parent = app + "\\qvlun.dat";
    machine.putFile(parent, text);
    machine.putFile(app + "\\Fix2\\qvlun2.dat", text);
    CheckPatchOrder(run, parent);
    FUZZ_CHECK(run.BlockingPatch.size() <= text.size() + 1);
    RemoveFromParentRunPrograms(run, parent);
    FUZZ_CHECK(machine.fileText(parent).size() <= text.size());

    // The patch list and the overwritten-file index.
    machine.putFile(app + "\\" + PatchListName, text);
    RewritePatchList(run);
    FUZZ_CHECK(!machine.exists(app + "\\" + PatchListName) ||
               machine.fileText(app + "\\" + PatchListName).size() <= text.size());
    machine.putFile(app + "\\OverwriteFileBackups\\" + OverwriteIndexName, text);
    RestoreOverwrittenFiles(run);

    FUZZ_CHECK(machine.fileText("C:\\keep.txt") == "keep");
    FUZZ_CHECK(machine.fileText("C:\\Apps\\other.dat") == "keep");
    return 0;
}
