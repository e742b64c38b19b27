#include "Engine/Utils/ShallowJson.h"

#include <nlohmann/json.hpp>

EJsonRead ReadShallowJson(const std::string& text, nlohmann::json& value, std::string& error)
{
    bool tooDeep = false;
    // Past the depth nothing more is kept, so the deep value is never built; the parse itself keeps
    // its levels in a list of its own and reads on.
    const nlohmann::json::parser_callback_t keepShallow = [&tooDeep](int depth, nlohmann::json::parse_event_t event,
                                                                     nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        tooDeep = tooDeep || (opens && depth >= kMaxJsonDepth);
        return !tooDeep;
    };
    try
    {
        nlohmann::json parsed = nlohmann::json::parse(text, keepShallow, true, false);
        if (tooDeep)
            return EJsonRead::TooDeep;
        value = std::move(parsed);
        return EJsonRead::Read;
    }
    catch (const nlohmann::json::exception& failure)
    {
        error = failure.what();
        return EJsonRead::NotJson;
    }
}
