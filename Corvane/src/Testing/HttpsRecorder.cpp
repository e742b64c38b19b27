/*
 * Runs the recording HTTPS server as a separate process and reads back what it recorded. The
 * constructor makes a fresh folder, trusts the certificate and starts the Python recorder with the
 * folder's Unix path. It then polls for a "port" file. The destructor writes a "stop" file, waits,
 * and deletes the folder. GetRequests parses requests.jsonl, one JSON object per complete line,
 * and WaitForRequests repeats it until enough have arrived. RecordedRequest's lookups search its
 * pairs in order: parameter names match exactly, header names ignore case.
 */
#include "HttpsRecorder.h"

#include "TestCertificate.h"

#include <windows.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
// Together these allow up to 750 reads of the port file, 20 ms apart, before the constructor gives
// up.
constexpr DWORD kStartMilliseconds = 15000;
constexpr DWORD kPollMilliseconds = 20;

// Wine sees the Linux file system as drive Z:.
std::string WindowsPathOf(const std::string& unixPath)
{
    // For example "/tmp/build/x" becomes "Z:\tmp\build\x".
    std::string path = "Z:" + unixPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string ReadWholeFile(const std::string& path)
{
    // A file that is missing or cannot be opened yields an empty string, which both callers treat
    // as "nothing yet".
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

bool StartProcess(const std::string& commandLine)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // CreateProcessA may write into its command-line buffer, so it gets a writable copy.
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // Both handles are closed at once: the recorder is never waited on, and it is stopped only
    // through the stop file.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

RecordedRequest ParseRequest(const std::string& line)
{
    // Both the parse and at() throw on a malformed line or a missing key, and the exception leaves
    // GetRequests.
    const nlohmann::json entry = nlohmann::json::parse(line);
    RecordedRequest request;
    request.Method = entry.at("method").get<std::string>();
    request.Path = entry.at("path").get<std::string>();
    for (const auto& pair : entry.at("query"))
        request.Query.emplace_back(pair.at(0).get<std::string>(), pair.at(1).get<std::string>());
    // nlohmann::json keeps object keys sorted, so Headers comes out in name order, not in the
    // order the headers arrived.
    for (const auto& [name, value] : entry.at("headers").items())
        request.Headers.emplace_back(name, value.get<std::string>());
    request.Body = entry.at("body").get<std::string>();
    return request;
}
}  // namespace

bool RecordedRequest::Has(const std::string& name) const
{
    // Has is true for a parameter with an empty value, which Param cannot tell apart from a
    // missing one.
    return std::any_of(Query.begin(), Query.end(), [&](const auto& pair) { return pair.first == name; });
}

std::string RecordedRequest::Param(const std::string& name) const
{
    // With a repeated name the first pair wins: for "a=1&a=2", Param("a") is "1".
    for (const auto& [key, value] : Query)
        if (key == name)
            return value;
    return std::string();
}

std::vector<std::string> RecordedRequest::ParamNames() const
{
    std::vector<std::string> names;
    for (const auto& pair : Query)
        names.push_back(pair.first);
    return names;
}

std::string RecordedRequest::Header(const std::string& name) const
{
    // _stricmp lets "content-type" find a header stored as "Content-Type".
    for (const auto& [key, value] : Headers)
        if (_stricmp(key.c_str(), name.c_str()) == 0)
            return value;
    return std::string();
}

CHttpsRecorder::CHttpsRecorder(const std::string& certificateName)
{
    // Test programs in Wine prefixes of their own run side by side, and each prefix counts its
    // process ids from the same start: the tick count at the start tells their recorders apart.
    const std::string unixFolder = std::string(PONDWICK_TEST_BUILD_FOLDER) + "/https-recorder-" +
                                   std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64());
    // The Windows form serves this process's own file calls, and the Unix form is what the
    // recorder is given.
    m_strFolder = WindowsPathOf(unixFolder);
    std::error_code ignored;
    // Clearing first removes anything left under the same name, ignoring errors;
    // create_directories throws if it fails.
    std::filesystem::remove_all(m_strFolder, ignored);
    std::filesystem::create_directories(m_strFolder);
    // The certificate is trusted before the server starts, so the first client request already
    // accepts it.
    TrustTestCertificate(certificateName);
    // Wine runs a Linux program as it is, with its arguments untouched.
    if (!StartProcess(Quoted(PONDWICK_TEST_PYTHON) + " " + Quoted(PONDWICK_TEST_RECORDER) + " " +
                      Quoted(PONDWICK_TEST_CERTIFICATES) + " " + Quoted(certificateName) + " " + Quoted(unixFolder)))
        return;
    // If the launch failed, the early return leaves m_uPort at 0, so IsRunning reports false.
    const std::string portPath = m_strFolder + "\\port";
    for (DWORD waited = 0; waited < kStartMilliseconds; waited += kPollMilliseconds)
    {
        const std::string port = ReadWholeFile(portPath);
        // An empty read means the recorder has not written its port yet. std::stoi reads the
        // leading digits, so "8443\n" gives 8443.
        if (!port.empty())
        {
            m_uPort = static_cast<uint16_t>(std::stoi(port));
            // If the loop ends without a port, m_uPort stays 0 and GetServer returns
            // "localhost:0".
            return;
        }
        Sleep(kPollMilliseconds);
    }
}

CHttpsRecorder::~CHttpsRecorder()
{
    // The temporary stream writes the newline and closes at the end of this statement, so the stop
    // file exists before the wait starts.
    std::ofstream(m_strFolder + "\\stop").put('\n');
    // The recorder notices the stop file within a few of its polls.
    Sleep(200);
    std::error_code ignored;
    // Errors are ignored here, so the destructor never throws even if a file in the folder is
    // still in use.
    std::filesystem::remove_all(m_strFolder, ignored);
}

std::string CHttpsRecorder::GetServer() const
{
    return "localhost:" + std::to_string(m_uPort);
}

std::vector<RecordedRequest> CHttpsRecorder::GetRequests() const
{
    std::vector<RecordedRequest> requests;
    const std::string text = ReadWholeFile(m_strFolder + "\\requests.jsonl");
    // A line still being written has no line end yet: it is read next time.
    size_t start = 0;
    // For "A\nB\nC" this parses A and B and leaves C, which has no line end yet. The check end >
    // start skips blank lines.
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start))
    {
        if (end > start)
            requests.push_back(ParseRequest(text.substr(start, end - start)));
        start = end + 1;
    }
    return requests;
}

std::vector<RecordedRequest> CHttpsRecorder::WaitForRequests(size_t count, uint32_t timeoutMilliseconds) const
{
    std::vector<RecordedRequest> requests = GetRequests();
    // A count of 0 returns after the first read. The timeout counts only the sleeps, not the time
    // spent reading, so the real wait can run longer.
    for (DWORD waited = 0; requests.size() < count && waited < timeoutMilliseconds; waited += kPollMilliseconds)
    {
        Sleep(kPollMilliseconds);
        requests = GetRequests();
    }
    return requests;
}
