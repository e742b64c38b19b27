#include "EffectFileEntry.h"

#include "Engine/Effects/Effect.h"
#include "Engine/Effects/LuaMetaText.h"
#include "Engine/Storage/Storage.h"
#include "Engine/Utils/Log.h"
#include "EffectKeywords.h"
#include "EffectTextLoading.h"
#include "EffectXml.h"
#include "StorageText.h"

#include <pugixml.hpp>

#include <algorithm>

namespace
{
// Line and column (from 1) of a byte offset, for a message a reader can find in the file.
void LineAndColumn(const std::string& text, ptrdiff_t offset, int& line, int& column)
{
    const size_t end = std::min(static_cast<size_t>(std::max<ptrdiff_t>(offset, 0)), text.size());
    const size_t lastBreak = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
    const size_t lineStart = lastBreak == std::string::npos ? 0 : lastBreak + 1;
    line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(end), '\n'));
    column = 1 + static_cast<int>(end - lineStart);
}

// As the effect's meta text cuts the text: an open tag with a close tag after it.
bool HoldsLuaBlock(const std::string& text)
{
    CLuaMetaText metaText;
    metaText.SetText(text.data(), static_cast<int>(text.size()));
    metaText.Parse();
    return metaText.HasBlocks();
}
}  // namespace

EffectFileEntry::EffectFileEntry(const std::string& path, Storage::IStorage* storage, CLuaEnvironment* environment)
    : m_strPath(path), m_pStorage(storage), m_pEnvironment(environment), m_iModificationTime(storage->GetModificationTime(path.c_str()))
{
    ReadHeader();
}

void EffectFileEntry::Refuse(const char* reason)
{
    LogPrint(GlobalLog, "Effect file %s refused: %s\n", m_strPath.c_str(), reason);
    m_bListed = false;
}

void EffectFileEntry::ReadHeader()
{
    m_strName.clear();
    m_ConditionTextures.clear();
    m_pEffect.reset();
    m_bListed = false;
    std::string text;
    if (!ReadStorageText(*m_pStorage, m_strPath, text))
    {
        LogPrint(GlobalLog, "FAILED to open effect file %s\n", m_strPath.c_str());
        return;
    }
    if (const char* const reason = CheckEffectText(text))
        return Refuse(reason);
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
    if (!result)
    {
        int line = 0;
        int column = 0;
        LineAndColumn(text, result.offset, line, column);
        LogPrint(GlobalLog, "Messages on load effect file %s:\n", m_strPath.c_str());
        LogPrint(GlobalLog, "XML error: %s (line %d, column %d)\n", result.description(), line, column);
    }
    const pugi::xml_node root = document.document_element();
    // The effect loader reads only an Effect element (in any case); a meta text's root may come
    // from its Lua code, so only the expanded text tells. A text is meta as the effect will read
    // it: when it holds a whole block.
    const bool meta = HoldsLuaBlock(text);
    if (!meta && !root)
        return Refuse("it holds no element");
    if (!meta && !EqualsIgnoringCase(root.name(), "Effect"))
        return Refuse(("its root element is <" + std::string(root.name()) + ">, not <Effect>").c_str());
    // A meta text's Lua code may hold what XML does not allow: only its expansion must parse.
    if (!meta && !result)
        return Refuse(kNotWellFormedReason);
    m_bListed = true;
    m_strName = root.child("Name").child_value();
    for (const pugi::xml_node texture : root.child("Condition").children("Texture"))
        m_ConditionTextures.emplace_back(texture.child_value());
}

std::weak_ptr<Effect> EffectFileEntry::GetEffect()
{
    if (m_pEffect)
        return m_pEffect;
    m_pEffect = std::make_shared<Effect>();
    std::string text;
    if (!ReadStorageText(*m_pStorage, m_strPath, text))
    {
        LogPrint(GlobalLog, "FAILED to open effect file %s\n", m_strPath.c_str());
        return m_pEffect;
    }
    if (!LoadEffectText(*m_pEffect, text, m_strPath, m_pEnvironment))
        m_bListed = false;
    else if (m_bListed && m_pEffect->GetName() != m_strName)
        Refuse(("it is listed as \"" + m_strName + "\" but its effect is named \"" + m_pEffect->GetName() + "\"").c_str());
    return m_pEffect;
}

bool EffectFileEntry::MatchesMaps(const std::vector<std::string>& mapNames) const
{
    const auto contains = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // Both ways, so that a name given twice cannot stand in for a texture the condition asks for.
    return mapNames.size() == m_ConditionTextures.size() &&
           std::all_of(mapNames.begin(), mapNames.end(), [&](const std::string& name) { return contains(m_ConditionTextures, name); }) &&
           std::all_of(m_ConditionTextures.begin(), m_ConditionTextures.end(), [&](const std::string& name) { return contains(mapNames, name); });
}

bool EffectFileEntry::IsModified()
{
    if (!IsOnDisk())
        return false;
    const int64_t time = m_pStorage->GetModificationTime(m_strPath.c_str());
    const bool modified = time != m_iModificationTime;
    m_iModificationTime = time;
    return modified;
}
