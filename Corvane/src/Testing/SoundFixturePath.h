// The full path of a sound fixture that the build makes beside the sound tests, in "SoundTestData":
// DirectShow and long playlists want full paths.
//   graph.RenderFile(SoundFixturePath("stream44100.wav"));
#pragma once

#include <windows.h>

#include <string>

inline std::string SoundFixturePath(const char* name)
{
    char path[MAX_PATH] = {};
    GetFullPathNameA((std::string("SoundTestData\\") + name).c_str(), MAX_PATH, path, nullptr);
    return path;
}
