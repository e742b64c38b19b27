// Effects whose text holds Lua blocks: recognising them, reading their Name and Condition from the
// raw text, compiling the expanded text, and the search for a technique the device validates.
#include "Engine/Effects/Effect.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log.h"
#include "EffectLoader.h"
#include "EffectTextLoading.h"
#include "EffectXml.h"

#include <tinyxml.h>


namespace
{
// The first fragment from an open tag of the block to the next close tag after it with no line end
// between them (so only a block written on one line is found); empty when there is none. Plain
// searches that only move forward, so a long or hostile text costs one pass (a regular expression
// recursed once a character).
std::string FindMetaBlock(const std::string& text, const std::string& blockName, size_t from, size_t& end)
{
    const std::string open = "<" + blockName + ">";
    const std::string close = "</" + blockName + ">";
    size_t closing = 0;
    size_t lineEnd = 0;
    bool lineEndFound = false;
    for (size_t start = text.find(open, from); start != std::string::npos; start = text.find(open, start + 1))
    {
        if (closing < start + open.size())
            closing = text.find(close, start + open.size());
        if (closing == std::string::npos)
            return std::string();
        if (!lineEndFound || (lineEnd != std::string::npos && lineEnd < start))
        {
            lineEnd = text.find_first_of("\r\n", start);
            lineEndFound = true;
        }
        if (lineEnd != std::string::npos && lineEnd < closing)
            continue;
        end = closing + close.size();
        return text.substr(start, end - start);
    }
    return std::string();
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
    if (const char* const reason = CheckEffectText(fragment))
    {
        LogPrint(GlobalLog, "Error: %s block in meta effect refused: %s\n", blockName.c_str(), reason);
        return;
    }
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
    const char* const refusal = ReadEffectDescription(loader, m_MetaText.GetResult(), *this, kExpansionRefusals);
    LogLoaderMessages("meta effect", m_strName, loader);
    if (refusal)
        LogPrint(GlobalLog, "Meta effect %s refused: %s\n", m_strName.c_str(), refusal);
    // A text that held no effect, or only part of one, is not compiled, so it is never served as a
    // good compile.
    m_bCompiled = !refusal;
    if (!m_bCompiled)
        ClearContent();
    return m_bCompiled;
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
