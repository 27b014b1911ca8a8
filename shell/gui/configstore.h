// The configuration file seen as the settings archive's store.
#pragma once

#include <wx/confbase.h>

#include <string>

#include "shell/archive.h"  // ConfigStore

class WxConfigStore final : public ConfigStore {
public:
    explicit WxConfigStore(wxConfigBase* config) : config_(config) {}
    bool read(const std::string& key, std::string& value) override;
    bool write(const std::string& key, const std::string& value) override;

private:
    wxConfigBase* config_;
};
