// Reads a whole storage file from its start, to compare its contents.
#pragma once

#include "Engine/Storage/Storage.h"

#include <string>

std::string ReadWholeStorageFile(Storage::IStorageFile& file);
