// Entry of QVLUninstall.exe.
#include <windows.h>

#include "uninstaller/start.h"
#include "uninstaller/state.h"
#include "uninstaller/win32/win32_platform.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    static unin::Win32Platform machine;
    unin::setplatform(&machine);
    unin::Main();
    // Main returned: the confirmation window is shown and carries on until an
    // answer ends the program through LeaveProgram.
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    unin::LeaveProgram(0);
}
