/*
 * Points the maker's statistics values at a recorder for one fixture's life and puts them back
 * afterwards. The constructor reads the stored client id and session count before it writes
 * anything. The destructor writes them back and deletes either one that was absent before.
 */
#include "StatisticsFixture.h"

#include "Engine/Utils/Registry.h"

#include <algorithm>

namespace
{
const char kMakerKey[] = "Software\\Brightmoor";
}  // namespace

std::vector<RecordedRequest> SortedByHitNumber(std::vector<RecordedRequest> hits)
{
    // A hit whose "_s" is missing or not a number counts as 0 through atoi, and stable_sort keeps
    // hits with equal numbers in the order they arrived.
    std::stable_sort(hits.begin(), hits.end(), [](const RecordedRequest& a, const RecordedRequest& b) {
        return atoi(a.Param("_s").c_str()) < atoi(b.Param("_s").c_str());
    });
    return hits;
}

void CStatisticsFixture::SetMakerValue(const char* name, const std::optional<std::string>& value)
{
    if (value)
        RegistryWriteString(HKEY_LOCAL_MACHINE, kMakerKey, name, *value, true);
    else
        RegistryDeleteValue(HKEY_LOCAL_MACHINE, kMakerKey, name, true);
}

std::optional<std::string> CStatisticsFixture::ReadMakerValue(const char* name)
{
    std::string value;
    // Any failed read, including one for a value that doesn't exist, gives nullopt, so the
    // destructor deletes that value instead of restoring it.
    if (FAILED(RegistryReadString(HKEY_LOCAL_MACHINE, kMakerKey, name, value, true)))
        return std::nullopt;
    return value;
}

CStatisticsFixture::CStatisticsFixture(const std::string& certificateName)
    : m_Recorder(certificateName),
      m_SavedClientGuid(ReadMakerValue("ClientGuid")),
      m_SavedSessionCount(ReadMakerValue("SessionCount"))
{
    SetMakerValue("StatisticsServer", m_Recorder.GetServer());
    SetMakerValue("DisableAnalytics", std::nullopt);
}

CStatisticsFixture::~CStatisticsFixture()
{
    SetMakerValue("DisableAnalytics", "1");
    SetMakerValue("StatisticsServer", std::nullopt);
    SetMakerValue("ClientGuid", m_SavedClientGuid);
    SetMakerValue("SessionCount", m_SavedSessionCount);
}
