// The scene's smoothing-name patterns.
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Storage/NamePattern.h"
#include "Engine/Utils/Log.h"

#include <regex>  // std::regex_error, raised for a bad pattern

// Patterns are tried in list order, case-sensitively, until one matches. A pattern that throws
// std::regex_error is logged and skipped, so one bad pattern does not stop the others being tried.
bool Scene::IsSmoothingName(const std::string& name) const
{
    for (const std::string& pattern : m_SmoothingPatterns)
    {
        try
        {
            if (Storage::CNamePattern(pattern.c_str(), Storage::ENameCase::Sensitive).Matches(name))
                return true;
        }
        catch (const std::regex_error&)
        {
            LogPrint(GlobalLog, "ERROR: smoothing pattern \"%s\" is no valid regular expression\n", pattern.c_str());
        }
    }
    return false;
}
