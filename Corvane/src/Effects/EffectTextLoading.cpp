#include "EffectTextLoading.h"

#include "Engine/Effects/Effect.h"
#include "Engine/Utils/Log.h"
#include "EffectLoader.h"

bool LoadEffectText(Effect& effect, const std::string& text, const std::string& fileName, CLuaEnvironment* environment)
{
    effect.GetMetaText()->SetEnvironment(environment);
    effect.SetFileName(fileName);
    if (effect.LoadMeta(text.data(), static_cast<int>(text.size())))
        return true;
    EffectLoader loader;
    const bool loaded = loader.Load(text.data(), static_cast<int>(text.size()), effect);
    LogLoaderMessages("effect file", fileName, loader);
    if (!loaded)
    {
        LogPrint(GlobalLog, "Effect file %s refused: the effect loader reads no <Effect> element from it\n",
                 fileName.c_str());
        return false;
    }
    // What was read before the XML error is only part of the description: never served.
    if (!loader.ParsedWhole())
    {
        LogPrint(GlobalLog, "Effect file %s refused: %s\n", fileName.c_str(), kNotWellFormedReason);
        return false;
    }
    return true;
}

void LogLoaderMessages(const char* what, const std::string& name, const EffectLoader& loader)
{
    if (loader.GetMessages().empty())
        return;
    LogPrint(GlobalLog, "Messages on load %s %s:\n", what, name.c_str());
    for (const std::string& message : loader.GetMessages())
        LogPrint(GlobalLog, "%s\n", message.c_str());
}
