#include "shell/gui/configstore.h"

namespace {
wxString wx(const std::string& s) { return wxString::FromUTF8(s); }
}  // namespace

bool WxConfigStore::read(const std::string& key, std::string& value) {
    // The values are stored verbatim: a folder or keyword holding "$" (the
    // keyword "$H") must not be replaced by an environment variable's value.
    bool expand = config_->IsExpandingEnvVars();
    config_->SetExpandEnvVars(false);
    wxString v;
    bool found = config_->Read(wx(key), &v);
    config_->SetExpandEnvVars(expand);
    if (!found) return false;
    value = v.utf8_string();
    return true;
}

bool WxConfigStore::write(const std::string& key, const std::string& value) {
    return config_->Write(wx(key), wx(value));
}
