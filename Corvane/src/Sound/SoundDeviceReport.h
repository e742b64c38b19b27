// What the sound device start-up writes into the log about the device: its capability lines and
// its speaker arrangement as one English sentence.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <string>

constexpr char kUnknownSpeakerConfig[] = "unknown speaker config";

void LogSoundDeviceCaps(const DSCAPS& caps);
// DirectSound's speaker configuration word (arrangement in the low byte, stereo geometry in bits
// 16 to 23) as text; kUnknownSpeakerConfig for an arrangement it does not name.
std::string SpeakerConfigText(DWORD speakerConfig);
