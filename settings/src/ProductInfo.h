// The product's names and version as the settings program shows and uses them.
#pragma once

constexpr char kProductName[] = "Pondwick 3D Screensaver";
// Shown in titles and written to the log.
constexpr char kProductVersion[] = "2.1";
// The renderer program, installed beside this one.
constexpr char kRendererFileName[] = "Pondwick 3D Screensaver.exe";
