// The settings that the settings dialog edits: the product's defaults for this machine's graphics
// hardware, the stored values read over them once, and the write back when the user confirms.
// Every dialog setting is an integer; whatever else the key holds is kept and written back as is.
#pragma once

#include "Product/ProductSettings.h"
#include "Engine/Utils/Node.h"

#include <windows.h>

#include <string>

class CSettingsStore
{
public:
    // The product's key unless a test names another.
    explicit CSettingsStore(HKEY root = HKEY_LOCAL_MACHINE, std::string subKey = kProductSettingsKey);

    // The defaults, then the key's values over them; values that cannot be read, and values of
    // another kind than their default, leave the default and are logged. A missing key leaves the
    // defaults.
    void Load(const GraphicsHardwareFacts& hardware);
    // Every entry that has a value; false at the first write that fails, the earlier ones staying
    // written.
    bool Save() const;

    // An entry that is missing or not an integer reads as 0.
    int GetInt(const std::string& key);
    // The entry of key, or the one of fallbackKey when key has no value.
    int GetIntWithFallback(const std::string& key, const std::string& fallbackKey);
    void SetInt(const std::string& key, int value);

private:
    Node m_Settings;
    HKEY m_hRoot;
    std::string m_strSubKey;
};
