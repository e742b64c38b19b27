// The engine's one diagnostic channel: every subsystem writes through LogPrint(GlobalLog, ...).
// CLogFile keeps everything in memory (the crash report reads it) and, once opened, writes each
// message to its file at once. Messages are stamped with the local time per line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

// The system's SYSTEMTIME, declared here so that the log's users need not include <windows.h>.
struct _SYSTEMTIME;

class CLog
{
public:
    virtual bool Write(const std::string& text) = 0;
    virtual bool Close() { return true; }
    virtual std::string GetText() const { return std::string(); }
    virtual std::string GetName() const { return m_strName; }

    // True when the next message begins a new line.
    bool m_bAtLineStart = true;
    bool m_bOpen = false;

protected:
    std::string m_strName;
};

class CLogFile : public CLog
{
public:
    CLogFile() = default;
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;
    ~CLogFile();

    bool Write(const std::string& text) override;
    bool Close() override;
    std::string GetText() const override;
    // -1 (or any negative value) is unlimited, a positive value counts messages down, 0 suspends.
    // -1 also writes out the messages kept while suspended.
    virtual void SetLineLimit(int32_t limit);

    // Creates the file anew.
    bool Open(const char* path);
    // Keeps what the file holds and writes after it.
    bool OpenAppending(const char* path);
    bool WriteRaw(const std::string& text);

private:
    bool OpenWithMode(const char* path, const char* mode);

    FILE* m_pFile = nullptr;
    std::string m_strText;
    int32_t m_iLineCounter = -1;
    const uint32_t m_uKeptCapacity = 10;
    std::deque<std::string> m_KeptMessages;
};

// A log that forwards to another one; kept for outside code that prints through it.
class CExternLog : public CLogFile
{
public:
    explicit CExternLog(CLog* pTarget) : m_pTarget(pTarget) {}
    void Print(uint32_t, uint32_t, uint32_t, const char* text);

private:
    CLog* m_pTarget;
};

extern CLogFile GlobalLog;
extern CExternLog GlobalExternLog;

// Longest formatted message; longer results are cut.
constexpr size_t kLogMessageMax = 14997;

bool LogPrint(CLog& log, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Formats into the next of 10 rotating buffers; the text stays valid for 10 further calls.
const char* FormatTemp(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Builds the stamped form of a message: a stamp at the start when atLineStart, and the same stamp
// after every inner line end. Returns true when the message ends with a line end.
bool StampLogText(bool atLineStart, const _SYSTEMTIME& time, const std::string& message, std::string& stamped);

// Set by the screensaver shell to its error-report routine.
using FatalErrorHookFunction = void (*)();
extern FatalErrorHookFunction FatalErrorHook;

// Writes "Error in <unit>, line <n>\n" for a failed internal check; the program goes on. The unit is
// a source path below the tree without its extension ("Corvane\\src\\Graphics\\RenderToTexture"); a
// full source path is cut to that. Each unit that logs these names its checks by fixed numbers, an
// enum of named lines beside a one-line logger (as Graphics/TexMapErrors.h does), so that a line
// keeps meaning the same check in every log, whatever moves in the source.
void LogInternalError(const char* unit, unsigned line);
