// Screenshots: the front buffer of the device as a JPEG file, either at a given path or under the
// first free numbered name in the user's pictures folder. Failures are thrown, never logged here.
#pragma once

#include <d3d9.h>

#include <string>

// "<pictures folder>\<prefix> Screenshot NN.jpg" for the first number from 1 to 999 without a file;
// 999 when all exist. "C:\" stands in for a missing pictures folder.
std::string MakeScreenshotFileName(const char* prefix);

// Copies the front buffer of swap chain monitorIndex (multi-monitor) or 0 into a surface of the
// adapter's display-mode size and writes it. Throws std::invalid_argument for a null device and
// std::runtime_error for the device and file failures. Returns 0.
int SaveScreenshot(int monitorIndex, bool multiMonitor, IDirect3DDevice9* device, const char* prefix,
                   const char* path);

[[noreturn]] void ThrowScreenshotWriteError(const char* path);
