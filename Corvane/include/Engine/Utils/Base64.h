// Base64 as mail attachments carry it: the standard alphabet, "=" padding, no line breaks (the mail
// cuts the text into lines itself).
#pragma once

#include <cstddef>
#include <string>

std::string Base64Encode(const void* bytes, size_t length);
