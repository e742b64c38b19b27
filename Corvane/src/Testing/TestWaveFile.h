// The bytes of a RIFF/WAVE file of 16-bit silence, for tests that give a sound something to read.
//   folder.WriteFile("drop.wav", MakeSilentWave(44100, 8820));
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <string>

inline std::string MakeSilentWave(uint32_t sampleRate, uint32_t dataBytes, uint16_t channels = 1)
{
    constexpr uint16_t kBitsPerSample = 16;
    const uint16_t blockAlign = static_cast<uint16_t>(channels * kBitsPerSample / 8);
    std::string wave = "RIFF";
    const auto put32 = [&wave](uint32_t value) { wave.append(reinterpret_cast<const char*>(&value), 4); };
    const auto put16 = [&wave](uint16_t value) { wave.append(reinterpret_cast<const char*>(&value), 2); };
    put32(36 + dataBytes);
    wave += "WAVEfmt ";
    put32(16);
    put16(WAVE_FORMAT_PCM);
    put16(channels);
    put32(sampleRate);
    put32(sampleRate * blockAlign);
    put16(blockAlign);
    put16(kBitsPerSample);
    wave += "data";
    put32(dataBytes);
    wave.append(dataBytes, '\0');
    return wave;
}
