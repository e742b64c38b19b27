/*
 * Turns the settings' raw values into label texts in the current language: each function looks up
 * its English pattern through Translate and fills it with FormatTemp, so the words change with the
 * translator's language while the numbers keep the same format.
 */
#include "SettingsTexts.h"

#include "Engine/Utils/Log.h"
#include "Engine/Utils/Translator.h"
#include "ProductInfo.h"

#include <algorithm>
#include <iterator>

namespace
{
const char* const kQualityNames[] = {"Minimal", "Low", "Middle", "High", "Maximal"};
}  // namespace

std::string FormatDialogTitle()
{
    return FormatTemp(Translate("%s %s Configuration").c_str(), kProductName, kProductVersion);
}

std::string FormatGammaLabel(int gammaControl)
{
    // Positions map linearly to gamma: 75 gives 0.75 + 0.5 = 1.25, shown with two decimals.
    const float gamma = static_cast<float>(gammaControl) / 100.0f + 0.5f;
    return FormatTemp(Translate("Gamma control: %.2f").c_str(), gamma);
}

std::string FormatSoundsVolumeLabel(int percent)
{
    return FormatTemp(Translate("Sounds volume: %.01i%%").c_str(), percent);
}

std::string FormatMusicVolumeLabel(int percent)
{
    return FormatTemp(Translate("Music volume: %.01i%%").c_str(), percent);
}

std::string FormatQualityLabel(int quality)
{
    // Clamping keeps the index inside the five names, so -3 reads as level 0 and 9 as level 4.
    const int level = std::clamp(quality, 0, static_cast<int>(std::size(kQualityNames)) - 1);
    // The level's name is translated on its own and then put into the translated pattern.
    return FormatTemp(Translate("Graphics quality: %s").c_str(), Translate(kQualityNames[level]).c_str());
}
