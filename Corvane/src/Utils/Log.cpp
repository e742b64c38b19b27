#include "Engine/Utils/Log.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

// Made before every other static object: a translator or table built at start-up logs its refusal
// through the log, whichever order the linker gives the units.
CLogFile GlobalLog __attribute__((init_priority(101)));
CExternLog GlobalExternLog __attribute__((init_priority(101)))(&GlobalLog);
FatalErrorHookFunction FatalErrorHook = nullptr;

namespace
{
constexpr size_t kFormatBufferSize = 15000;
constexpr int kTempBufferCount = 10;
const char kLimitWarning[] = "WARNING! Maximum lines count was reached. Logging was suspended.\n";

// Music streams log from their worker threads: one lock serialises the shared buffer, the
// line-start flag and the log's text. It is recursive because the thread holding it may log again:
// the crash handler writes its report when a fault strikes while a message is on its way, and a
// log's Write may report through GlobalLog. The message in flight is already stamped by then.
std::recursive_mutex& LogMutex()
{
    // Never destroyed: static destructors log and close logs until the process ends.
    static std::recursive_mutex* const mutex = new std::recursive_mutex;
    return *mutex;
}

char g_FormatBuffer[kFormatBufferSize];

void FormatInto(char* buffer, const char* format, va_list args)
{
    const int written = vsnprintf(buffer, kLogMessageMax + 1, format, args);
    if (written < 0)
        buffer[0] = 0;
}

void AppendStamp(std::string& out, const SYSTEMTIME& time)
{
    char stamp[32];
    snprintf(stamp, sizeof(stamp), "%02u:%02u:%02u:%04u - ", time.wHour, time.wMinute, time.wSecond,
             time.wMilliseconds);
    out += stamp;
}
}  // namespace

bool StampLogText(bool atLineStart, const SYSTEMTIME& time, const std::string& message, std::string& stamped)
{
    stamped.clear();
    stamped.reserve(message.size() + 32);
    if (atLineStart)
        AppendStamp(stamped, time);
    for (size_t i = 0; i < message.size(); ++i)
    {
        stamped += message[i];
        if (message[i] == '\n' && i + 1 < message.size())
            AppendStamp(stamped, time);
    }
    return !message.empty() && message.back() == '\n';
}

bool LogPrint(CLog& log, const char* format, ...)
{
    std::lock_guard<std::recursive_mutex> lock(LogMutex());
    va_list args;
    va_start(args, format);
    FormatInto(g_FormatBuffer, format, args);
    va_end(args);

    SYSTEMTIME now;
    GetLocalTime(&now);
    std::string stamped;
    log.m_bAtLineStart = StampLogText(log.m_bAtLineStart, now, g_FormatBuffer, stamped);
    return log.Write(stamped);
}

const char* FormatTemp(const char* format, ...)
{
    static char buffers[kTempBufferCount][kFormatBufferSize];
    static int next = 0;
    std::lock_guard<std::recursive_mutex> lock(LogMutex());
    char* buffer = buffers[next];
    next = (next + 1) % kTempBufferCount;
    va_list args;
    va_start(args, format);
    FormatInto(buffer, format, args);
    va_end(args);
    return buffer;
}

CLogFile::~CLogFile()
{
    Close();
}

bool CLogFile::Write(const std::string& text)
{
    // Some callers write without LogPrint, so the log guards its own state as well.
    std::lock_guard<std::recursive_mutex> lock(LogMutex());
    if (m_iLineCounter == 0)
    {
        if (m_KeptMessages.size() >= m_uKeptCapacity)
            m_KeptMessages.pop_front();
        m_KeptMessages.push_back(text);
        return true;
    }
    WriteRaw(text);
    if (m_iLineCounter > 0 && --m_iLineCounter == 0)
        WriteRaw(kLimitWarning);
    return true;
}

bool CLogFile::WriteRaw(const std::string& text)
{
    std::lock_guard<std::recursive_mutex> lock(LogMutex());
    m_strText += text;
    if (m_bOpen && m_pFile)
    {
        fwrite(text.data(), 1, text.size(), m_pFile);
        fflush(m_pFile);
    }
    return true;
}

void CLogFile::SetLineLimit(int32_t limit)
{
    std::lock_guard<std::recursive_mutex> lock(LogMutex());
    m_iLineCounter = limit;
    if (limit != -1)
        return;
    for (const std::string& message : m_KeptMessages)
        WriteRaw(message);
    m_KeptMessages.clear();
}

bool CLogFile::Open(const char* path)
{
    return OpenWithMode(path, "w+");
}

bool CLogFile::OpenAppending(const char* path)
{
    return OpenWithMode(path, "a+");
}

bool CLogFile::OpenWithMode(const char* path, const char* mode)
{
    std::lock_guard<std::recursive_mutex> lock(LogMutex());
    FILE* file = fopen(path, mode);
    if (!file)
        return false;
    Close();
    m_pFile = file;
    m_bOpen = true;
    std::string fullPath(65535, '\0');
    const DWORD length = GetFullPathNameA(path, static_cast<DWORD>(fullPath.size()), &fullPath[0], nullptr);
    if (length == 0 || length >= fullPath.size())
        m_strName = path;
    else
        m_strName.assign(fullPath.data(), length);
    return true;
}

bool CLogFile::Close()
{
    std::lock_guard<std::recursive_mutex> lock(LogMutex());
    if (m_pFile)
    {
        fclose(m_pFile);
        m_pFile = nullptr;
    }
    m_bOpen = false;
    return true;
}

std::string CLogFile::GetText() const
{
    std::lock_guard<std::recursive_mutex> lock(LogMutex());
    return m_strText;
}

void CExternLog::Print(uint32_t, uint32_t, uint32_t, const char* text)
{
    LogPrint(*m_pTarget, "%s", text);
}

void LogInternalError(const char* unit, unsigned line)
{
    // A source path is logged relative to the source tree, backslashed and without the extension, as
    // "Corvane\src\Graphics\RenderToTexture"; a unit named that way already stays as it is.
    std::string path(unit ? unit : "");
    for (const char* root : {"/Corvane/", "/pond/", "/settings/"})
    {
        const size_t at = path.rfind(root);
        if (at != std::string::npos)
        {
            path.erase(0, at + 1);
            break;
        }
    }
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.erase(dot);
    for (char& c : path)
        if (c == '/')
            c = '\\';
    LogPrint(GlobalLog, "Error in %s, line %u\n", path.c_str(), line);
}
