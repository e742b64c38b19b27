// The product's user settings as both programs see them: where they are stored, the one table of
// defaults that the renderer and the settings program declare (partly chosen by the graphics
// hardware), and the rules that keep stored values of the wrong kind from replacing a default.
//
//   SetProductDefaultSettings(settings, hardware);
//   const Node defaults = settings;
//   settings.LoadFromRegistry(HKEY_LOCAL_MACHINE, kProductSettingsKey);   // Product/ProductFacts.h
//   RestoreMistypedSettings(settings, defaults);
#pragma once

#include "Engine/Shell/ShellSettings.h"
#include "Product/ProductFacts.h"

#include <cstdint>
#include <string>

class Node;

constexpr uint32_t kVendorNvidia = 0x10DE;
constexpr uint32_t kVendorAti = 0x1002;

// What the hardware-dependent defaults are chosen by; zero where a fact is unknown.
struct GraphicsHardwareFacts
{
    // Whole MiB, rounded down.
    uint32_t videoMemoryMiB = 0;
    // 10 x major + minor: 14 for pixel shader 1.4, 30 for 3.0.
    uint32_t pixelShaderVersion = 0;
    uint32_t vendorId = 0;
};

// Declares every user setting as an integer with its default, replacing what the entries held.
void SetProductDefaultSettings(Node& settings, const GraphicsHardwareFacts& hardware);

// Gives every entry of defaults whose value in settings has another type (as a stored text or
// float may replace an integer when the key is read), or an integer outside the setting's range, its
// default back, and logs each one.
void RestoreMistypedSettings(Node& settings, const Node& defaults);
