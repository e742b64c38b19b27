/*
 * Records one printf-formatted loader complaint at the end of the list, cut by vsnprintf to
 * kLogMessageMax characters.
 */
#include "LoaderMessages.h"

#include "Engine/Utils/Log.h"

#include <cstdarg>
#include <cstdio>

void CLoaderMessages::Add(const char* format, ...)
{
    char text[kLogMessageMax + 1];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    m_Messages.emplace_back(text);
}
