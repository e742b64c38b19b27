// The texts that the settings dialog formats from its settings, each in the current language:
// its title and the labels beside the four trackbars.
#pragma once

#include <string>

// "Pondwick 3D Screensaver 2.1 Configuration" in English.
std::string FormatDialogTitle();
// The gamma the position stands for: 0 is 0.50, 50 is 1.00, 100 is 1.50.
std::string FormatGammaLabel(int gammaControl);
std::string FormatSoundsVolumeLabel(int percent);
std::string FormatMusicVolumeLabel(int percent);
// Levels outside 0 to 4 are named like the trackbar shows them, clamped to that range.
std::string FormatQualityLabel(int quality);
