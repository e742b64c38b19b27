/*
 * Builds the product's default settings and puts defaults back over stored values that do not fit
 * them. SetProductDefaultSettings writes the fixed integer table and then the hardware-dependent
 * values into a Node. A caller copies that Node as the defaults before loading stored values.
 * RestoreMistypedSettings then walks the copy and asks FindMistype to judge each loaded value,
 * first by type and then, for integers, by the range table. Where a value fails, it logs the value
 * and restores the default.
 */
#include "Product/ProductSettings.h"

#include "Engine/Utils/Log.h"
#include "Engine/Utils/Node.h"

namespace
{
struct FixedDefault
{
    const char* key;
    int value;
};

const FixedDefault kFixedDefaults[] = {
    {"EnableMultiMonitorMode", 1},
    {"ShowBlackScreens", 1},
    {"ShowFPS", 0},
    {"GammaControl", 50},
    {"DisableOnMouseActivate", 1},
    {"DisableSound", 0},
    {"DisableMusic", 0},
    {"MonitorAspectRatio", 4},
    {"WidescreenMode", 0},
    {"MusicVolumePercentage", 60},
    {"SoundsVolumePercentage", 80},
};

// D3DFMT_X8R8G8B8 and D3DFMT_R5G6B5, as the registry keeps formats.
constexpr int kFormat32Bit = 22;
constexpr int kFormat16Bit = 23;

// Boards of the two big vendors from pixel shader 1.4, and every board from 3.0, have the power
// for the memory-graded qualities.
bool IsCapableBoard(const GraphicsHardwareFacts& hardware)
{
    const bool bigVendor = hardware.vendorId == kVendorNvidia || hardware.vendorId == kVendorAti;
    // A third vendor at pixel shader 2.0 (20) is not capable but is at 3.0 (30); a big vendor at
    // 1.3 (13) is not capable.
    return (bigVendor && hardware.pixelShaderVersion >= 14) || hardware.pixelShaderVersion >= 30;
}

const char* TypeName(uint32_t type)
{
    switch (type)
    {
    case NodeValue::TypeFloat: return "a float";
    case NodeValue::TypeInt: return "an integer";
    case NodeValue::TypeString: return "a text";
    default: return "a sub-tree";
    }
}
// Settings whose integers mean something only within a range; a stored value outside it would be
// used as given.
struct SettingRange
{
    const char* key;
    int lowest;
    int highest;
};

const SettingRange kSettingRanges[] = {
    {"GraphicsQuality", 0, 4},
};

// Empty when the value may stand, else what it is not.
std::string FindMistype(const std::string& name, const NodeValue& value, const NodeValue& fallback)
{
    // The type is checked before any range, so a stored 3.5 is reported only as not an integer.
    if (value.GetType() != fallback.GetType())
        return TypeName(fallback.GetType());
    if (value.GetType() != NodeValue::TypeInt)
        return std::string();
    for (const SettingRange& range : kSettingRanges)
    {
        if (name == range.key && (value.GetInt() < range.lowest || value.GetInt() > range.highest))
            return FormatTemp("an integer from %i to %i", range.lowest, range.highest);
    }
    return std::string();
}
}  // namespace

void SetProductDefaultSettings(Node& settings, const GraphicsHardwareFacts& hardware)
{
    for (const FixedDefault& fixed : kFixedDefaults)
        settings.Get(fixed.key) = NodeValue(fixed.value);

    const uint32_t memory = hardware.videoMemoryMiB;
    int quality = 0;
    int useDesktop = 0;
    if (IsCapableBoard(hardware))
    {
        // The comparisons are strict: exactly 256 MiB gives 3 and 257 gives 4, 128 gives 2, and 64
        // gives 1; the desktop resolution becomes the default only from quality 3.
        quality = memory > 256 ? 4 : memory > 128 ? 3 : memory > 64 ? 2 : 1;
        useDesktop = quality >= 3 ? 1 : 0;
        settings.Get("ModeWidth") = NodeValue(1024);
        settings.Get("ModeHeight") = NodeValue(768);
    }
    else
    {
        // A weaker board reaches quality 1 only with pixel shader 1.4 or later and more than 64
        // MiB: a third vendor's 2.0 board gets 1 with 128 MiB and 0 with exactly 64; useDesktop
        // stays 0.
        quality = hardware.pixelShaderVersion >= 14 && memory > 64 ? 1 : 0;
        settings.Get("ModeWidth") = NodeValue(800);
        settings.Get("ModeHeight") = NodeValue(600);
    }
    settings.Get("GraphicsQuality") = NodeValue(quality);
    settings.Get("UseDesktopRes") = NodeValue(useDesktop);
    // Chosen by memory alone, whatever the board: 8 MiB gives the 16-bit format (23) even on a
    // capable board.
    settings.Get("ModeFormat") = NodeValue(memory < 16 ? kFormat16Bit : kFormat32Bit);
}

void RestoreMistypedSettings(Node& settings, const Node& defaults)
{
    for (const auto& [name, fallback] : defaults.GetEntries())
    {
        // A sub-tree or an unset default gives no type to judge by, so the entry is passed over.
        if (fallback.GetType() == NodeValue::TypeNode || fallback.GetType() == NodeValue::TypeUnset)
            continue;
        NodeValue& value = settings.Get(name);
        const std::string mistype = FindMistype(name, value, fallback);
        if (mistype.empty())
            continue;
        LogPrint(GlobalLog, "Settings value \"%s\" skipped: \"%s\" is not %s\n", name.c_str(),
                 FormatNodeValueText(value).c_str(), mistype.c_str());
        // Writes through the reference from settings.Get, after the log line has shown the
        // rejected value.
        value = fallback;
    }
}
