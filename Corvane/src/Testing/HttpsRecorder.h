// A loopback HTTPS server of the test's own that records every request (tools/testservers). It runs
// as a Linux process that Wine starts, with a certificate made at build time that the object adds
// to the prefix's trusted roots (where it stays, see TestCertificate.h). Clients reach it as
// "localhost" on GetPort().
//   CHttpsRecorder recorder;
//   ... post to GetServer() ...
//   const auto requests = recorder.WaitForRequests(3);
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct RecordedRequest
{
    std::string Method;
    std::string Path;
    // The query's parameters, decoded, in the order they came.
    std::vector<std::pair<std::string, std::string>> Query;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;

    bool Has(const std::string& name) const;
    // The parameter's value; empty when it is missing.
    std::string Param(const std::string& name) const;
    std::vector<std::string> ParamNames() const;
    std::string Header(const std::string& name) const;
};

class CHttpsRecorder
{
public:
    // certificateName: "localhost", or "elsewhere.invalid" for a server that names another host.
    explicit CHttpsRecorder(const std::string& certificateName = "localhost");
    ~CHttpsRecorder();
    CHttpsRecorder(const CHttpsRecorder&) = delete;
    CHttpsRecorder& operator=(const CHttpsRecorder&) = delete;

    // False when the server did not come up (its port is then 0).
    bool IsRunning() const { return m_uPort != 0; }
    uint16_t GetPort() const { return m_uPort; }
    // "localhost:<port>", the form of the maker's statistics server value.
    std::string GetServer() const;

    // Every request so far, once at least count have arrived or the time is up.
    std::vector<RecordedRequest> WaitForRequests(size_t count, uint32_t timeoutMilliseconds = 15000) const;
    std::vector<RecordedRequest> GetRequests() const;

private:
    std::string m_strFolder;
    uint16_t m_uPort = 0;
};
