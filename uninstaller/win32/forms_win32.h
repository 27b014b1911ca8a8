// The uninstaller's windows on Windows: plain Unicode windows made in code from
// the descriptions of forms.h, with the glyphs drawn through a DIB.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

namespace unin {

// Installs the confirmation window as the start-up's way to show it.
void InstallWindows();

// The confirmation window UninstQuestion (made hidden on first use; the other
// windows are owned by it, so that they stay out of the task bar).
HWND QuestionWindow();

// Gives the top-most owner of a window the window's large icon (the system's
// Windows logo when it has none); false for a window without owner.
bool SetAppIcon(HWND form);

// The modal windows the platform shows.
void ShowNotice2Window(const std::string& caption, const std::string& message);
bool ShowSysBackupFiles();
bool ShowRemainingFiles(const std::vector<std::string>& found, int count);
bool ShowUninstallComplete();
void QuestionShowWaitText();
void SetBusyPointer(bool busy);

// UTF-8 and UTF-16.
std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

}  // namespace unin
