// HALL.DAT, the space-group list of the space-group dialog: one setting per
// line, its number text in columns 3 to 10, its Hermann-Mauguin symbol in 14 to
// 26 and its Hall symbol in 28 to 45 (counted from 0).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ProgramFolders;

struct HallColumns {
    std::string number;  // as sgnumtext writes it ("14:b1")
    std::string hm;
    std::string hall;
};

// The three columns of one list entry, each trimmed of blanks around it.
HallColumns splithall(const std::string& entry);

// True when the entry's text from column 3, after its blanks, begins with the
// whole of sgnumtext (so "14" also matches "14:b1" and "140").
bool hallnumbermatches(const std::string& entry, const std::string& sgnumtext);

// The settings a whole list holds: one for each setting of the space-group
// table (TabSgName).
inline constexpr int kHallSettings = 530;

// Reads HALL.DAT from the program folder (progfile of folders) into entries, one per line as read
// with a buffer of 63 characters (a longer line gives further entries).
// preselect receives the first entry whose number matches sgnumtext (none when
// it is empty), else 0. False, after the message "Unable to find or open
// HALL.DAT file.", when the file cannot be opened, after "File read error: "
// with its path when a read of it fails, and after hallentries' message when
// the list is not whole; entries are then empty.
bool readhalldat(const ProgramFolders& folders, std::vector<std::string>& entries,
                 const std::string& sgnumtext, int* preselect);
// The entries of the list text (the file at path), as readhalldat reads them;
// a list cut short (ending inside its last line, or holding fewer settings
// with number, Hermann-Mauguin and Hall symbol than kHallSettings) gives no
// entry and the message that refuses it, naming the file; empty when whole.
std::string hallentries(std::string_view text, const std::string& path, std::vector<std::string>& entries);
