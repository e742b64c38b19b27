// The scene's smoothing-name patterns.
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Utils/Log.h"

#include <regex>

bool Scene::IsSmoothingName(const std::string& name) const
{
    for (const std::string& pattern : m_SmoothingPatterns)
    {
        try
        {
            if (std::regex_match(name, std::regex(pattern, std::regex::ECMAScript)))
                return true;
        }
        catch (const std::regex_error&)
        {
            LogPrint(GlobalLog, "ERROR: smoothing pattern \"%s\" is no valid regular expression\n", pattern.c_str());
        }
    }
    return false;
}
