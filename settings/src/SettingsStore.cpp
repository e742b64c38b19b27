/*
 * Keeps the dialog's settings in one Node and moves them between a registry key and the dialog.
 * Load must run before the getters. It fills the hardware-based defaults, logs the resulting
 * graphics quality and copies the defaults. It then reads the key over them and hands both to
 * RestoreMistypedSettings. Save writes the node back and logs whether it succeeded.
 */
#include "SettingsStore.h"

#include "Engine/Utils/Log.h"

CSettingsStore::CSettingsStore(HKEY root, std::string subKey) : m_hRoot(root), m_strSubKey(std::move(subKey)) {}

void CSettingsStore::Load(const GraphicsHardwareFacts& hardware)
{
    SetProductDefaultSettings(m_Settings, hardware);
    // The pixel shader version is held as major times ten plus minor, so 30 prints as 3.0.
    LogPrint(GlobalLog, "Video memory %u MiB, pixel shader %u.%u, vendor 0x%04X: default graphics quality %i\n",
             hardware.videoMemoryMiB, hardware.pixelShaderVersion / 10, hardware.pixelShaderVersion % 10,
             hardware.vendorId, GetInt("GraphicsQuality"));
    // A copy taken before loading, so mistyped stored values can be put back to their defaults.
    const Node defaults = m_Settings;
    if (!m_Settings.LoadFromRegistry(m_hRoot, m_strSubKey))
    {
        LogPrint(GlobalLog, "No stored settings: the defaults stand\n");
        return;
    }
    RestoreMistypedSettings(m_Settings, defaults);
}

bool CSettingsStore::Save() const
{
    if (m_Settings.SaveToRegistry(m_hRoot, m_strSubKey))
    {
        LogPrint(GlobalLog, "Settings saved\n");
        return true;
    }
    LogPrint(GlobalLog, "ERROR: the settings could not be written to the registry\n");
    return false;
}

int CSettingsStore::GetInt(const std::string& key)
{
    return m_Settings.Get(key).GetInt();
}

int CSettingsStore::GetIntWithFallback(const std::string& key, const std::string& fallbackKey)
{
    return m_Settings.GetWithFallback(key, fallbackKey).GetInt();
}

void CSettingsStore::SetInt(const std::string& key, int value)
{
    // Replaces whatever the entry held, whatever its kind, with an integer value.
    m_Settings.Get(key) = NodeValue(value);
}
