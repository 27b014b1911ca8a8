// Entry of QVLUninstall.exe.
#include <windows.h>

#include <exception>
#include <string>

#include "uninstaller/sequence.h"
#include "uninstaller/start.h"
#include "uninstaller/run.h"
#include "uninstaller/win32/forms_win32.h"
#include "uninstaller/win32/win32_platform.h"

namespace {

// The second stage runs elevated from its folder in Temp: libraries loaded by
// name come from the system folder, never from the program's own or the current
// folder. The program imports only kernel32 and the C runtime; every other
// system library (and what it needs in turn) is loaded on its first call, so
// this runs before any of them, ahead of every other start-up code.
__attribute__((constructor(101))) void systemLibrariesOnly() {
    SetDllDirectoryA("");
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")));
    if (setDefault) setDefault(0x00000800 /* LOAD_LIBRARY_SEARCH_SYSTEM32 */);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    static unin::Win32Platform machine;
    unin::setplatform(&machine);
    unin::InstallWindows();
    unin::InstallSequence();
    try {
        unin::Main(unin::TheRun);
    } catch (const std::exception& e) {
        // Nothing may end a run without a word in the log.
        unin::LogSilentNotice(unin::TheRun, "Error", std::string("The uninstall stopped: ") + e.what());
        unin::LeaveProgram(unin::TheRun, 2);
    }
    // Main returned: the confirmation window is shown and carries on until an
    // answer ends the program through LeaveProgram.
    HWND question = unin::QuestionWindow();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(question, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    unin::LeaveProgram(unin::TheRun, 0);
}
