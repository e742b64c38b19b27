// "Run at Windows startup": the animated wallpaper starts with Windows when the user's Run key
// holds the renderer's wallpaper command under the product's value name.
#pragma once

#include <string>

// The quoted renderer path in the installation folder followed by " /w"; empty when the folder is
// not known.
std::string MakeAutorunCommand(const std::string& installFolder);

// The stored command; empty when there is none.
std::string ReadAutorunValue();

// Stores the command (an empty one switches autorun off; the value stays); false when the value
// could not be written.
bool WriteAutorunValue(const std::string& command);

// On only for a known command that the value holds exactly (case counts): an empty command
// never matches, so an unknown installation does not show autorun as on.
bool IsAutorunOn(const std::string& value, const std::string& command);
