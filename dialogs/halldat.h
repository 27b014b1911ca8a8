// HALL.DAT, the space-group list of the space-group dialog: one setting per
// line, its number text in columns 3 to 10, its Hermann-Mauguin symbol in 14 to
// 26 and its Hall symbol in 28 to 45 (counted from 0).
#pragma once

#include <string>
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

// Reads HALL.DAT from the program folder (progfile of folders) into entries, one per line as read
// with a buffer of 63 characters (a longer line gives further entries).
// preselect receives the first entry whose number matches sgnumtext (none when
// it is empty), else 0. False, after the message "Unable to find or open
// HALL.DAT file.", when the file cannot be opened, and after "File read error: "
// with its path, entries empty, when a read of it fails.
bool readhalldat(const ProgramFolders& folders, std::vector<std::string>& entries,
                 const std::string& sgnumtext, int* preselect);
