// The product's names and version as the settings program shows and uses them: the full name and
// the version (shown in titles and written to the log) are the product's facts.
#pragma once

#include "Product/ProductFacts.h"

constexpr const char* kProductName = kProductFullName;
// The renderer program, installed beside this one.
constexpr char kRendererFileName[] = "Pondwick 3D Screensaver.exe";
