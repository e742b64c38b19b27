// Sends the usage statistics of the test to a loopback HTTPS recorder of its own: the maker's
// statistics values point at the recorder and statistics are on for the object's life; afterwards
// the values are as the test prefix keeps them (statistics off, as a string value, no server) and
// the stored client id and session count are back.
#pragma once

#include "HttpsRecorder.h"

#include <optional>
#include <string>
#include <vector>

// The hits in the order the client numbered them ("_s"); asynchronous requests may arrive in any.
std::vector<RecordedRequest> SortedByHitNumber(std::vector<RecordedRequest> hits);

class CStatisticsFixture
{
public:
    explicit CStatisticsFixture(const std::string& certificateName = "localhost");
    ~CStatisticsFixture();
    CStatisticsFixture(const CStatisticsFixture&) = delete;
    CStatisticsFixture& operator=(const CStatisticsFixture&) = delete;

    CHttpsRecorder& Recorder() { return m_Recorder; }
    // Sets (or, with none, deletes) a string value of the maker's key.
    static void SetMakerValue(const char* name, const std::optional<std::string>& value);
    static std::optional<std::string> ReadMakerValue(const char* name);

private:
    CHttpsRecorder m_Recorder;
    std::optional<std::string> m_SavedClientGuid;
    std::optional<std::string> m_SavedSessionCount;
};
