// The settings archive: one fixed list of 34 numbered lines that keeps the
// settings between runs. It lives in two stores with the same content: the
// per-user configuration store (keys "scrptr/line01" ...) and the text file
// SCRPTR in the program folder.
#pragma once

#include <map>
#include <string>

// The key/value store the archive is written to and read from. The program
// adapts its configuration file to it; tests use MemoryStore.
class ConfigStore {
public:
    virtual ~ConfigStore() = default;
    // The text stored under key; false when there is none.
    virtual bool read(const std::string& key, std::string& value) = 0;
    // Stores value under key; false when that failed.
    virtual bool write(const std::string& key, const std::string& value) = 0;
};

class MemoryStore final : public ConfigStore {
public:
    bool read(const std::string& key, std::string& value) override {
        auto it = values.find(key);
        if (it == values.end()) return false;
        value = it->second;
        return true;
    }
    bool write(const std::string& key, const std::string& value) override {
        if (failkey == key) return false;
        values[key] = value;
        return true;
    }
    std::map<std::string, std::string> values;
    std::string failkey;  // a key whose write fails (tests)
};

// Values the archive carries for no other part of the program: kept and
// written back unchanged.
inline double scrptrreserved = 0;  // line 6, fifth number

// Counts of a configuration-store read: keys that were missing, and lines that
// gave fewer values than they hold.
struct ArchiveErrors {
    int reads = 0;
    int conversions = 0;
};

// Writes the SCRPTR file ("Failed to open SCRPTR file" when it cannot be opened).
void wrscrptr();
// Reads the SCRPTR file; a damaged file is reported with the number of the line
// that could not be read, and the values read before it stay. A read of the
// file that fails sets nothing ("File read error: " and its path).
void rdscrptr();
// Writes the archive into the configuration store; false (after a message) at
// the first write that fails.
bool wrcfgscrptr(ConfigStore& config);
// Reads the archive from the configuration store; false only when the store
// holds no archive. A missing key leaves its values as they are.
bool rdcfgscrptr(ConfigStore& config, ArchiveErrors* errors = nullptr);
