/*
 * Finds the folders the uninstall works with and stores them in the run: the Windows, system,
 * temporary and 32-bit system folders, the Program Files folder matching the product's bitness,
 * and the VirtualStore copy of the installation folder. It also answers whether a file or folder
 * exists and whether a folder can be written. Every system lookup goes through platform(), and the
 * strings it returns are cut at their first null by TrimAtNull. GetProgramFilesFolder and
 * FindVirtualStoreFolder both depend on FolderExists, and FindVirtualStoreFolder reads the
 * installation folder from the question form's ActualCurDir.
 */
#include "uninstaller/folders.h"

#include "uninstaller/definition.h"
#include "uninstaller/platform.h"
#include "uninstaller/run.h"
#include "uninstaller/text.h"

namespace unin {

namespace {
// Drops at most one trailing backslash: "C:\\WINDOWS\\" becomes "C:\\WINDOWS", and an empty string
// stays empty.
std::string noTrailingBackslash(std::string s) {
    if (!s.empty() && s.back() == '\\') s.pop_back();
    return s;
}
// Joins with exactly one backslash between the parts: "C:\\x" with "y" gives "C:\\x\\y", and
// "C:\\" with "y" gives "C:\\y".
std::string joined(const std::string& folder, const std::string& name) {
    return (!folder.empty() && folder.back() == '\\') ? folder + name : folder + "\\" + name;
}
}  // namespace

std::string SpecialFolderPath(int csidl) { return TrimAtNull(platform().specialFolderPath(csidl)); }

std::string TempFolder() { return TrimAtNull(platform().tempPath()); }

std::string GetSysWow64Folder() { return TrimAtNull(platform().sysWow64Directory()); }

void GetSystemFolders(UninstallRun& run) {
    Platform& pf = platform();
    // All four values are cleared first, so a lookup that fails cannot leave a value from an
    // earlier call; SysWow64Folder stays empty unless the process runs under Wow64.
    run.WindowsFolder.clear();
    run.SystemFolder.clear();
    run.TempFolderPath.clear();
    run.SysWow64Folder.clear();
    if (run.RunningUnderWow64) run.SysWow64Folder = GetSysWow64Folder();
    run.TempFolderPath = TempFolder();
    run.WindowsFolder = SpecialFolderPath(CSIDL_WINDOWS_);
    run.SystemFolder = SpecialFolderPath(CSIDL_SYSTEM_);
    // If either shell lookup comes back blank, both folders are read again from the platform's
    // directory calls, so the pair always comes from one source.
    if (trim(run.WindowsFolder).empty() || trim(run.SystemFolder).empty()) {
        run.WindowsFolder = TrimAtNull(pf.windowsDirectory());
        run.SystemFolder = TrimAtNull(pf.systemDirectory());
        if (trim(run.WindowsFolder).empty()) run.WindowsFolder.clear();
        if (trim(run.SystemFolder).empty()) run.SystemFolder.clear();
    }
    // These fixed paths are the last fallback; the temporary folder has no source other than
    // TempFolder before it.
    if (trim(run.WindowsFolder).empty()) run.WindowsFolder = "C:\\WINDOWS";
    if (trim(run.SystemFolder).empty()) run.SystemFolder = "C:\\WINDOWS\\SYSTEM";
    if (trim(run.TempFolderPath).empty()) run.TempFolderPath = "C:\\WINDOWS\\TEMP";
    // The trailing backslash is removed so callers can always append "\\name".
    run.WindowsFolder = noTrailingBackslash(run.WindowsFolder);
    run.SystemFolder = noTrailingBackslash(run.SystemFolder);
    run.TempFolderPath = noTrailingBackslash(run.TempFolderPath);
}

namespace {
// "ProgramFilesDir" of the system's CurrentVersion key in the given view.
bool programFilesDir(UninstallRun& run, std::string& out) {
    RegValue v;
    // A Mode64Bit of 1 or 2 reads the 64-bit registry view; any other value reads the 32-bit one.
    RegView view = (run.Mode64Bit == 1 || run.Mode64Bit == 2) ? RegView::View64 : RegView::View32;
    long rc = platform().regQueryValue(HKEY_LOCAL_MACHINE_,
                                       "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                       "ProgramFilesDir", view, v);
    // A missing value, or one that is not a string type, gives false and leaves out unchanged.
    if (rc != 0 || (v.type != REG_SZ_ && v.type != REG_EXPAND_SZ_)) return false;
    out = v.data;
    return true;
}
}  // namespace

void GetProgramFilesFolder(UninstallRun& run) {
    // The uninstaller is a 64-bit program, to which the shell names the 64-bit
    // Program Files folder; a 32-bit product on 64-bit Windows lives in the
    // 32-bit one.
    bool product64 = run.Mode64Bit == 1 || run.Mode64Bit == 2;
    run.ProgramFilesFolder.clear();
    // For a 32-bit product under Wow64 the x86 special folder is tried first; in every case an
    // empty result falls back to the plain Program Files special folder.
    if (!product64 && run.RunningUnderWow64) run.ProgramFilesFolder = SpecialFolderPath(CSIDL_PROGRAM_FILESX86_);
    if (run.ProgramFilesFolder.empty()) run.ProgramFilesFolder = SpecialFolderPath(CSIDL_PROGRAM_FILES_);
    std::string fromRegistry;
    if (product64) {
        // For a 64-bit product, a name containing "86" is replaced. For example, "C:\\Program
        // Files (x86)": the registry value is tried first, and a registry path that does not exist
        // is cleared. If the result still holds "86" or is empty, the text before "(X86)",
        // trimmed, gives "C:\\Program Files", which is used only if it exists.
        if (run.ProgramFilesFolder.find("86") != std::string::npos) {
            std::string x = run.ProgramFilesFolder;
            if (programFilesDir(run, fromRegistry) && !fromRegistry.empty()) {
                run.ProgramFilesFolder = fromRegistry;
                if (!FolderExists(run.ProgramFilesFolder)) run.ProgramFilesFolder.clear();
            }
            std::size_t p = ifind(x, "(X86)");
            if ((run.ProgramFilesFolder.find("86") != std::string::npos || run.ProgramFilesFolder.empty()) &&
                p != std::string::npos) {
                std::string base = noTrailingBackslash(trim(x.substr(0, p)));
                if (FolderExists(base)) run.ProgramFilesFolder = base;
            }
        }
    } else if (run.ProgramFilesFolder.empty()) {
        // For a 32-bit product with no special folder, the registry value is used only if the
        // folder exists; otherwise ProgramFilesFolder stays empty.
        if (programFilesDir(run, fromRegistry) && !fromRegistry.empty()) {
            run.ProgramFilesFolder = fromRegistry;
            if (!FolderExists(run.ProgramFilesFolder)) run.ProgramFilesFolder.clear();
        }
    }
}

void FindVirtualStoreFolder(UninstallRun& run) {
    const std::string& cur = run.UninstQuestion.ActualCurDir;
    // The leaf is set even when the VirtualStore search below is skipped.
    run.InstallFolderLeaf = trim(cur).empty() ? std::string() : leafOf(cur);
    run.VirtualStoreBase.clear();
    // No search when it is turned off or when OsMajor is below 6; VirtualStoreBase then stays
    // empty.
    if (run.NoVirtualStoreProcess || run.OsMajor < 6) return;
    std::string local = SpecialFolderPath(CSIDL_LOCAL_APPDATA_);
    if (local.empty()) return;
    run.VirtualStoreBase = local + "\\VirtualStore\\Program Files";
    // "Program Files" is tried before "Program Files (x86)". If neither holds the leaf folder,
    // both the base and the leaf are cleared, so callers see either both values or neither.
    if (FolderExists(run.VirtualStoreBase + "\\" + run.InstallFolderLeaf)) return;
    run.VirtualStoreBase = local + "\\VirtualStore\\Program Files (x86)";
    if (!FolderExists(run.VirtualStoreBase + "\\" + run.InstallFolderLeaf)) {
        run.VirtualStoreBase.clear();
        run.InstallFolderLeaf.clear();
    }
}

// The folder counts as writable only if a test subfolder can be created, a file written into it
// and deleted, and the subfolder removed. A folder this call had to create is removed again, and
// failing to remove it also gives false.
bool FolderIsWritable(const std::string& folder) {
    Platform& pf = platform();
    bool created = false;
    const std::string testFolder = joined(folder, "1928283Test");
    const std::string testFile = testFolder + "\\kdjkfjpop76.dat";
    // Each removal is tried twice and its result ignored; the caller's folder is removed only if
    // this call created it.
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
    // Leftovers of an earlier test are removed first, so createFolder does not fail on a test
    // folder that already exists.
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
    // Needs both a valid attribute value and the directory bit; an empty path is false without any
    // system call.
    return a != INVALID_ATTRIBUTES && (a & ATTR_DIRECTORY);
}

bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    Platform& pf = platform();
    std::vector<FoundFile> found;
    // The path goes to findFiles, so a pattern also works; any match that is not a folder gives
    // true.
    if (pf.findFiles(path, found)) {
        for (const FoundFile& f : found)
            if (!(f.attributes & ATTR_DIRECTORY)) return true;
    }
    std::uint32_t a = pf.fileAttributes(path);
    // The fallback accepts any valid, nonzero attributes, so through this step an existing folder
    // also gives true.
    return a != INVALID_ATTRIBUTES && a != 0;
}

}  // namespace unin
