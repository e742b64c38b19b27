// Effects whose text holds Lua blocks: recognising them, reading their Name and Condition from the
// raw text, compiling the expanded text, and the search for a technique the device validates.
#include "Engine/Effects/Effect.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log.h"
#include "EffectLoader.h"
#include "EffectTextLoading.h"

#include <tinyxml.h>

#include <regex>

namespace
{
// The fragment from the open tag to the close tag of the block, on one line ("." stops at line
// ends); searched from the start. Empty when there is none.
std::string FindMetaBlock(const std::string& text, const std::string& blockName, size_t from, size_t& end)
{
    const std::regex block("(<" + blockName + ">)(.*?)(</" + blockName + ">)", std::regex::ECMAScript);
    std::smatch match;
    if (!std::regex_search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), match, block))
        return std::string();
    end = from + static_cast<size_t>(match.position(0) + match.length(0));
    return match.str(0);
}

}  // namespace

void Effect::ClearContent()
{
    m_Techniques.clear();
    m_Conditions.clear();
}

bool Effect::LoadMeta(const char* text, int length)
{
    m_MetaText.SetText(text, length);
    m_MetaText.Parse();
    if (!m_MetaText.HasBlocks())
        return false;
    m_strName.clear();
    ClearContent();
    m_bMeta = true;
    ReadMetaBlock("Name");
    ReadMetaBlock("Condition");
    return true;
}

void Effect::ReadMetaBlock(const std::string& blockName)
{
    const std::string& text = m_MetaText.GetText();
    size_t end = 0;
    const std::string fragment = FindMetaBlock(text, blockName, 0, end);
    if (fragment.empty())
        return;
    TiXmlDocument document;
    document.Parse(fragment.c_str());
    const TiXmlElement* const element = document.RootElement();
    if (blockName == "Name")
    {
        m_strName = element ? EffectLoader::ReadElementText(*element) : std::string();
    }
    else if (blockName == "Condition")
    {
        EffectLoader loader;
        loader.SetTarget(*this);
        if (element)
            loader.ReadCondition(*element);
    }
    else
    {
        LogPrint(GlobalLog, "Error: unknown block name '%s' in meta effect \n", blockName.c_str());
    }
    size_t secondEnd = 0;
    if (blockName == "Condition" && !FindMetaBlock(text, blockName, end, secondEnd).empty())
        LogPrint(GlobalLog, "Error: second %s block in meta effect \n", blockName.c_str());
}

bool Effect::CompileExpanded()
{
    EffectLoader loader;
    ClearContent();
    const std::string& expanded = m_MetaText.GetResult();
    const bool loaded = loader.Load(expanded.data(), static_cast<int>(expanded.size()), *this);
    LogLoaderMessages("meta effect", m_strName, loader);
    // A text that held no effect is not compiled, so it is never served as a good compile.
    m_bCompiled = loaded;
    return loaded;
}

Technique* Effect::FindValidTechnique()
{
    CDeviceManager* const manager = CDeviceManager::GetInstance();
    for (Technique& technique : m_Techniques)
    {
        bool valid = true;
        for (int i = 0; valid && i < technique.GetPassCount(); ++i)
        {
            manager->PushStates();
            if (technique.GetHook())
                technique.GetHook()(technique);
            technique.GetPass(i).Apply();
            DWORD passes = 0;
            IDirect3DDevice9* const device = manager->GetDevice();
            valid = device && SUCCEEDED(device->ValidateDevice(&passes));
            manager->PopStates();
        }
        if (valid)
            return &technique;
    }
    LogPrint(GlobalLog, "Error: Can't find valid technique in effect %s\n", m_strName.c_str());
    static Technique s_EmptyTechnique;
    return &s_EmptyTechnique;
}

bool Effect::LoadFromFile(const char* path)
{
    EffectLoader loader;
    return loader.LoadFile(path, *this);
}

void MakeMetaEffectWithoutStaticVariables(Effect* effect, const MetaVariableMap* variables)
{
    if (!effect || !effect->IsMeta())
        return;
    CLuaMetaText* const metaText = effect->GetMetaText();
    if (!metaText->IsUpdated())
    {
        effect->ClearCompiled();
        const MetaVariableMap none;
        if (!metaText->Update(variables ? variables : &none).empty())
            LogPrint(GlobalLog, "Error in MakeMetaEffectWithoutStaticVariables - pNewAccessedVariables exist \n");
    }
    if (!effect->IsCompiled())
        effect->CompileExpanded();
}
