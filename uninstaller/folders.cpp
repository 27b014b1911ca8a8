#include "uninstaller/folders.h"

#include "uninstaller/definition.h"
#include "uninstaller/platform.h"
#include "uninstaller/state.h"
#include "uninstaller/text.h"

namespace unin {

namespace {
std::string noTrailingBackslash(std::string s) {
    if (!s.empty() && s.back() == '\\') s.pop_back();
    return s;
}
std::string joined(const std::string& folder, const std::string& name) {
    return (!folder.empty() && folder.back() == '\\') ? folder + name : folder + "\\" + name;
}
}  // namespace

std::string SpecialFolderPath(int csidl) { return TrimAtNull(platform().specialFolderPath(csidl)); }

std::string TempFolder() { return TrimAtNull(platform().tempPath()); }

std::string GetSysWow64Folder() { return TrimAtNull(platform().sysWow64Directory()); }

void GetSystemFolders() {
    Platform& pf = platform();
    WindowsFolder.clear();
    SystemFolder.clear();
    TempFolderPath.clear();
    SysWow64Folder.clear();
    if (RunningUnderWow64) SysWow64Folder = GetSysWow64Folder();
    TempFolderPath = TempFolder();
    WindowsFolder = SpecialFolderPath(CSIDL_WINDOWS_);
    SystemFolder = SpecialFolderPath(CSIDL_SYSTEM_);
    if (trim(WindowsFolder).empty() || trim(SystemFolder).empty()) {
        WindowsFolder = TrimAtNull(pf.windowsDirectory());
        SystemFolder = TrimAtNull(pf.systemDirectory());
        if (trim(WindowsFolder).empty()) WindowsFolder.clear();
        if (trim(SystemFolder).empty()) SystemFolder.clear();
    }
    if (trim(WindowsFolder).empty()) WindowsFolder = "C:\\WINDOWS";
    if (trim(SystemFolder).empty()) SystemFolder = "C:\\WINDOWS\\SYSTEM";
    if (trim(TempFolderPath).empty()) TempFolderPath = "C:\\WINDOWS\\TEMP";
    WindowsFolder = noTrailingBackslash(WindowsFolder);
    SystemFolder = noTrailingBackslash(SystemFolder);
    TempFolderPath = noTrailingBackslash(TempFolderPath);
}

namespace {
// "ProgramFilesDir" of the system's CurrentVersion key in the given view.
bool programFilesDir(std::string& out) {
    RegValue v;
    RegView view = (Mode64Bit == 1 || Mode64Bit == 2) ? RegView::View64 : RegView::View32;
    long rc = platform().regQueryValue(HKEY_LOCAL_MACHINE_,
                                       "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                       "ProgramFilesDir", view, v);
    if (rc != 0 || (v.type != REG_SZ_ && v.type != REG_EXPAND_SZ_)) return false;
    out = v.data;
    return true;
}
}  // namespace

void GetProgramFilesFolder() {
    // The uninstaller is a 64-bit program, to which the shell names the 64-bit
    // Program Files folder; a 32-bit product on 64-bit Windows lives in the
    // 32-bit one.
    bool product64 = Mode64Bit == 1 || Mode64Bit == 2;
    ProgramFilesFolder.clear();
    if (!product64 && RunningUnderWow64) ProgramFilesFolder = SpecialFolderPath(CSIDL_PROGRAM_FILESX86_);
    if (ProgramFilesFolder.empty()) ProgramFilesFolder = SpecialFolderPath(CSIDL_PROGRAM_FILES_);
    std::string fromRegistry;
    if (product64) {
        if (ProgramFilesFolder.find("86") != std::string::npos) {
            std::string x = ProgramFilesFolder;
            if (programFilesDir(fromRegistry) && !fromRegistry.empty()) {
                ProgramFilesFolder = fromRegistry;
                if (!FolderExists(ProgramFilesFolder)) ProgramFilesFolder.clear();
            }
            std::size_t p = ifind(x, "(X86)");
            if ((ProgramFilesFolder.find("86") != std::string::npos || ProgramFilesFolder.empty()) &&
                p != std::string::npos) {
                std::string base = noTrailingBackslash(trim(x.substr(0, p)));
                if (FolderExists(base)) ProgramFilesFolder = base;
            }
        }
    } else if (ProgramFilesFolder.empty()) {
        if (programFilesDir(fromRegistry) && !fromRegistry.empty()) {
            ProgramFilesFolder = fromRegistry;
            if (!FolderExists(ProgramFilesFolder)) ProgramFilesFolder.clear();
        }
    }
}

void FindVirtualStoreFolder() {
    const std::string& cur = UninstQuestion.ActualCurDir;
    InstallFolderLeaf = trim(cur).empty() ? std::string() : leafOf(cur);
    VirtualStoreBase.clear();
    if (NoVirtualStoreProcess || OsMajor < 6) return;
    std::string local = SpecialFolderPath(CSIDL_LOCAL_APPDATA_);
    if (local.empty()) return;
    VirtualStoreBase = local + "\\VirtualStore\\Program Files";
    if (FolderExists(VirtualStoreBase + "\\" + InstallFolderLeaf)) return;
    VirtualStoreBase = local + "\\VirtualStore\\Program Files (x86)";
    if (!FolderExists(VirtualStoreBase + "\\" + InstallFolderLeaf)) {
        VirtualStoreBase.clear();
        InstallFolderLeaf.clear();
    }
}

bool FolderIsWritable(const std::string& folder) {
    Platform& pf = platform();
    bool created = false;
    const std::string testFolder = joined(folder, "1928283Test");
    const std::string testFile = testFolder + "\\kdjkfjpop76.dat";
    auto cleanUp = [&]() {
        for (int k = 0; k < 2; ++k) {
            pf.deleteFile(testFile);
            pf.deleteFile(joined(folder, "kdjkfjpop76.dat"));
            pf.removeFolder(testFolder);
        }
        if (created) pf.removeFolder(folder);
    };
    if (!FolderExists(folder)) {
        if (!pf.createFolder(folder)) {
            cleanUp();
            return false;
        }
        created = true;
    }
    pf.deleteFile(joined(folder, "kdjkfjpop76.dat"));
    pf.deleteFile(testFile);
    pf.removeFolder(testFolder);
    if (!pf.createFolder(testFolder) || !pf.writeFile(testFile, "H\r\n") || !pf.deleteFile(testFile) ||
        !pf.removeFolder(testFolder)) {
        cleanUp();
        return false;
    }
    if (created && !pf.removeFolder(folder)) return false;
    return true;
}

bool FolderExists(const std::string& path) {
    if (path.empty()) return false;
    std::uint32_t a = platform().fileAttributes(path);
    return a != INVALID_ATTRIBUTES && (a & ATTR_DIRECTORY);
}

bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    Platform& pf = platform();
    std::vector<FoundFile> found;
    if (pf.findFiles(path, found)) {
        for (const FoundFile& f : found)
            if (!(f.attributes & ATTR_DIRECTORY)) return true;
    }
    std::uint32_t a = pf.fileAttributes(path);
    return a != INVALID_ATTRIBUTES && a != 0;
}

}  // namespace unin
