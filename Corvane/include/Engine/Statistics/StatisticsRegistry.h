// The usage-statistics values of the maker's key (HKLM, 64-bit view; Engine/Utils/MakerKey.h), shared
// by the renderer and the settings program: the switch that turns the statistics off, the
// installation's client id, the session counter of both programs together, and where the hits go.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

// True when a string value "DisableAnalytics" exists, whatever its text; a value of another type
// does not count.
bool IsAnalyticsDisabled();

// The client id and whether it was made by this call. A missing id is made and stored; when it
// cannot be stored the id is empty (no statistics). A stored id comes back as it is, even empty;
// one with a line break counts as missing.
std::pair<std::string, bool> ReadClientGuid();

// Counts one more session in "SessionCount" and returns the new number; a missing or malformed
// count starts again at 1.
int IncrementSessionCount();

// A new GUID as 36 upper-case characters.
std::string CreateGuidText();

// "major.minor" of the system's version values, else its "CurrentVersion", else "Unknown".
std::string GetWindowsVersionText();

// The statistics server, from the maker's value "StatisticsServer" ("host" or "host:port"). No host
// means the local machine's loopback host, so that nothing leaves the machine unless the maker says
// where; port 0 means the protocol's own.
struct StatisticsServer
{
    std::string Host;
    uint16_t Port = 0;
};
StatisticsServer ReadStatisticsServer();

// The measurement id of the hits ("StatisticsMeasurementId", else the product's own; a value with a
// line break counts as not set).
std::string ReadMeasurementId();
