// The name of the running Windows version and edition for the system information log, as
// "Microsoft Windows 10 Pro (build 19045), 64-bit".
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

constexpr size_t kWindowsEditionTextSize = 256;

// What the description is made of; read from the system by ReadWindowsVersionFacts.
struct WindowsVersionFacts
{
    OSVERSIONINFOEXA version = {};
    // The native processor architecture (PROCESSOR_ARCHITECTURE_*).
    WORD processorArchitecture = 0;
    // GetProductInfo's product type; 0 when it is not available.
    DWORD productType = 0;
    // GetSystemMetrics(SM_SERVERR2) is not 0.
    bool serverR2 = false;
};

// False when the version cannot be read.
bool ReadWindowsVersionFacts(WindowsVersionFacts& facts);

// 1 when text holds the description, 0 when the system is not of the NT family from version 5 on.
int FormatWindowsEdition(const WindowsVersionFacts& facts, char (&text)[kWindowsEditionTextSize]);
int GetWindowsEditionText(char (&text)[kWindowsEditionTextSize]);

// The description, or "Unsupported Windows version".
std::string GetWindowsDescription();
