// For tests of code that reads the environment: the named variables are kept
// and put back when the object goes, and a fresh folder of the test's own
// (mkdtemp in the temporary folder) is removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ScratchEnv {
public:
    ScratchEnv(std::initializer_list<const char*> names, const std::string& prefix) {
        for (const char* name : names) {
            const char* v = std::getenv(name);
            saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
        }
        std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(tmpl.data())) root = tmpl;
    }
    ~ScratchEnv() {
        for (auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
    ScratchEnv(const ScratchEnv&) = delete;
    ScratchEnv& operator=(const ScratchEnv&) = delete;

    std::string root;  // the fresh folder; empty when none could be made

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
