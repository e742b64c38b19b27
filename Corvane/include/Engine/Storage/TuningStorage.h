// Text files of the main storage as lines: the tuning tree's control files and other text lists.
// TuningControl::LoadFromStorage is defined with it.
#pragma once

#include <string>
#include <vector>

// Reads a storage file as text lines split at every "\n" and "\r". A missing or empty file is only
// logged; the destination then stays as it was.
void ReadLinesFromStorage(const char* name, std::vector<std::string>& lines);
