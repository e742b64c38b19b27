/*
 * Turns an effect file's text into an effect. LoadMeta is tried first, and if it takes the text
 * the load is done. Otherwise an EffectLoader reads the description, its messages are logged, and
 * any refusal is logged as well and makes the result false. ReadEffectDescription takes its
 * refusal wording from the caller's SDescriptionRefusals, so a file and any other caller share one
 * whole-or-refused check.
 */
#include "EffectTextLoading.h"

#include "Engine/Effects/Effect.h"
#include "Engine/Utils/Log.h"
#include "EffectLoader.h"

bool LoadEffectText(Effect& effect, const std::string& text, const std::string& fileName, CLuaEnvironment* environment)
{
    // The environment and file name are set before either path runs, so the meta path and the
    // loader path both see them.
    effect.GetMetaText()->SetEnvironment(environment);
    effect.SetFileName(fileName);
    if (effect.LoadMeta(text.data(), static_cast<int>(text.size())))
        return true;
    EffectLoader loader;
    const char* const refusal = ReadEffectDescription(loader, text, effect, kFileRefusals);
    // Messages are logged whether or not the read succeeded, so on a refusal they come before the
    // refusal line.
    LogLoaderMessages("effect file", fileName, loader);
    if (!refusal)
        return true;
    LogPrint(GlobalLog, "Effect file %s refused: %s\n", fileName.c_str(), refusal);
    return false;
}

const char* ReadEffectDescription(EffectLoader& loader, const std::string& text, Effect& effect,
                                  const SDescriptionRefusals& refusals)
{
    // A failed Load gives the no-effect refusal no matter how much of the text was parsed.
    if (!loader.Load(text.data(), static_cast<int>(text.size()), effect))
        return refusals.pNoEffect;
    // What was read before the XML error is only part of the description.
    return loader.ParsedWhole() ? nullptr : refusals.pNotWhole;
}

void LogLoaderMessages(const char* what, const std::string& name, const EffectLoader& loader)
{
    if (loader.GetMessages().empty())
        return;
    LogPrint(GlobalLog, "Messages on load %s %s:\n", what, name.c_str());
    for (const std::string& message : loader.GetMessages())
        LogPrint(GlobalLog, "%s\n", message.c_str());
}
