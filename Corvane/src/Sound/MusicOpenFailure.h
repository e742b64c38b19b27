// Why a music track did not open, in a few words for the log line that skips it: from the C
// library's error number of a file that did not open, the Vorbis decoder's refusal of its data, or
// DirectShow's result of building a graph for it. Codes without words of their own are named.
#pragma once

#include <windows.h>

#include <string>

std::string DescribeFileOpenError(int error);
std::string DescribeVorbisOpenError(int result);
std::string DescribeRenderError(HRESULT result);
