/*
 * Reads an effect's XML description, through TinyXML, into an Effect: the Effect elements' Name,
 * Condition textures and Techniques, then each technique's passes and their elements. Each entry
 * point first runs CheckEffectText on the text and records the refusal reason instead of parsing a
 * refused text. Reading shares member state across calls: m_pEffect is the effect the condition
 * and technique readers write to, and m_Technique, m_Pass and m_iPassNumber are reset per
 * technique or pass and filled as the children are walked. Problems go to m_Messages, which each
 * entry point clears before it reads.
 */
#include "EffectLoader.h"

#include "Engine/Utils/SystemHelpers.h"
#include "EffectXml.h"
#include "ShaderLoadingErrors.h"

#include <tinyxml.h>

namespace
{
// An effect file on disk larger than this is no description.
constexpr uint64_t kMaxEffectFileBytes = 64 * 1024 * 1024;

// An empty text is not broken: it just holds no effect.
bool DocumentParsedWhole(const TiXmlDocument& document)
{
    // TinyXML reports an empty text as TIXML_ERROR_DOCUMENT_EMPTY, the one error accepted here.
    return !document.Error() || document.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY;
}

// The parser's own words for a document it could not read whole.
void RecordParseError(const TiXmlDocument& document, CLoaderMessages& messages)
{
    if (DocumentParsedWhole(document))
        return;
    // The parser knows no place for an error at the end of the text.
    if (document.ErrorRow() > 0)
        messages.Add("XML error: %s (line %d, column %d)", document.ErrorDesc(), document.ErrorRow(), document.ErrorCol());
    else
        messages.Add("XML error: %s", document.ErrorDesc());
}

// Parses a text that holds one block and reads its root element, when it has one; false, with the
// reason recorded, when the text is refused before parsing.
template <typename Read>
bool ReadBlock(const char* text, CLoaderMessages& messages, Read read)
{
    // A null text is read as empty. A parse error is not recorded, and a text with no root element
    // calls nothing; both still return true, so true means only that the text was not refused.
    const std::string block(text ? text : "");
    if (const char* const reason = CheckEffectText(block))
    {
        messages.Add("XML refused: %s", reason);
        return false;
    }
    TiXmlDocument document;
    document.Parse(block.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    if (const TiXmlElement* const root = document.RootElement())
        read(*root);
    return true;
}
}  // namespace

// A refusal replaces the messages with its reason. A parsed document's errors are left for the
// caller to inspect.
bool EffectLoader::ParseChecked(const std::string& text, TiXmlDocument& document)
{
    if (const char* const reason = CheckEffectText(text))
    {
        m_Messages.Clear();
        m_Messages.Add("XML refused: %s", reason);
        return false;
    }
    document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    return true;
}

bool EffectLoader::Load(const char* text, int length, Effect& effect)
{
    // The copy bounds the text by length and gives the parser a terminated string. A null text, or
    // a length of 0 or less, parses as empty.
    const std::string copy(text ? text : "", text && length > 0 ? static_cast<size_t>(length) : 0);
    TiXmlDocument document;
    // Set before the check, so a refused text leaves it true.
    m_bParsedWhole = true;
    if (!ParseChecked(copy, document))
        return false;
    const bool read = ReadDocument(document, effect);
    // The error is recorded after ReadDocument because ReadDocument clears the messages. TinyXML
    // keeps the elements parsed before an error, so Load can still return true for a broken text,
    // with m_bParsedWhole false.
    RecordParseError(document, m_Messages);
    m_bParsedWhole = DocumentParsedWhole(document);
    return read;
}

bool EffectLoader::LoadFile(const char* path, Effect& effect)
{
    m_Messages.Clear();
    std::vector<char> bytes;
    if (!ReadDiskFile(path ? path : "", kMaxEffectFileBytes, "Effect file", bytes))
        return false;
    TiXmlDocument document;
    if (!ParseChecked(std::string(bytes.begin(), bytes.end()), document))
        return false;
    // Unlike Load, any error refuses the file, the empty document included. For an empty document
    // RecordParseError adds nothing, so an empty file fails with no message.
    if (document.Error())
    {
        RecordParseError(document, m_Messages);
        return false;
    }
    return ReadDocument(document, effect);
}

bool EffectLoader::ReadDocument(const TiXmlDocument& document, Effect& effect)
{
    m_Messages.Clear();
    m_pEffect = &effect;
    bool read = false;
    // Every top-level Effect element is read into the same effect, so a later one overwrites the
    // name and adds further conditions and techniques. Other elements are skipped.
    for (const TiXmlElement* element = document.FirstChildElement(); element; element = element->NextSiblingElement())
    {
        if (!IsElementNamed(*element, "Effect"))
            continue;
        ReadEffect(*element);
        read = true;
    }
    return read;
}

std::string EffectLoader::ReadElementText(const TiXmlElement& element)
{
    // Only a first child that is text counts: "<Name/>", or a comment before the text, gives an
    // empty string.
    const TiXmlNode* const child = element.FirstChild();
    const TiXmlText* const text = child ? child->ToText() : nullptr;
    return text ? text->ValueStr() : std::string();
}

void EffectLoader::ReadEffect(const TiXmlElement& effect)
{
    // Unknown children are skipped, and the lambda answers true for every child.
    ForEachChildElement(effect, [this](const TiXmlElement& child) {
        if (IsElementNamed(child, "Name"))
            m_pEffect->SetName(ReadElementText(child));
        else if (IsElementNamed(child, "Condition"))
            ReadCondition(child);
        else if (IsElementNamed(child, "Technique"))
            ReadTechnique(child);
        return true;
    });
}

void EffectLoader::ReadCondition(const TiXmlElement& condition)
{
    ForEachChildElement(condition, [this](const TiXmlElement& child) {
        if (IsElementNamed(child, "Texture"))
            ReadConditionTexture(child);
        return true;
    });
}

void EffectLoader::ReadConditionTexture(const TiXmlElement& texture)
{
    const TiXmlNode* const child = texture.FirstChild();
    // A Texture without text is skipped. A missing Type attribute reaches AddCondition as the null
    // that TinyXML returns for it.
    if (!child || !child->ToText())
        return;
    m_pEffect->AddCondition(child->Value(), texture.Attribute("Type"));
}

bool EffectLoader::LoadNameBlock(const char* text, Effect& effect)
{
    m_Messages.Clear();
    // The root element is read as the name whatever its tag. m_pEffect is not used here, so it is
    // not set.
    return ReadBlock(text, m_Messages, [&effect](const TiXmlElement& name) { effect.SetName(ReadElementText(name)); });
}

bool EffectLoader::LoadConditionBlock(const char* text, Effect& effect)
{
    m_Messages.Clear();
    // Set because ReadConditionTexture writes through m_pEffect.
    m_pEffect = &effect;
    return ReadBlock(text, m_Messages, [this](const TiXmlElement& condition) { ReadCondition(condition); });
}

void EffectLoader::ReadTechnique(const TiXmlElement& technique)
{
    m_Technique.Reset();
    // The effect name is taken when the technique starts, so a Name element that comes after a
    // Technique does not reach it.
    m_Technique.SetEffectName(m_pEffect->GetName().c_str());
    m_iPassNumber = 0;
    try
    {
        if (ReadTechniqueChildren(technique))
            m_pEffect->AddTechnique(m_Technique);
    }
    catch (const ErrorShaderLoading&)
    {
        // The refusal is among the messages; the next technique takes this one's place.
    }
}

bool EffectLoader::ReadTechniqueChildren(const TiXmlElement& technique)
{
    bool enabled = true;
    // Once Disabled is seen the lambda returns false. Children before it have already been read,
    // but the technique is not added.
    ForEachChildElement(technique, [&](const TiXmlElement& child) {
        if (IsElementNamed(child, "Name"))
            m_Technique.SetName(ReadElementText(child));
        else if (IsElementNamed(child, "Pass"))
            ReadPass(child);
        else if (IsElementNamed(child, "Disabled"))
            enabled = false;
        return enabled;
    });
    return enabled;
}

void EffectLoader::ReadPass(const TiXmlElement& pass)
{
    m_Pass.Reset();
    // Samplers and constant banks belong to one pass and are cleared, so nothing carries over from
    // the previous pass.
    m_Samplers.clear();
    m_VertexConstants = SConstantBank();
    m_PixelConstants = SConstantBank();
    struct SPassElement
    {
        const char* pName;
        void (EffectLoader::*pRead)(const TiXmlElement&);
    };
    static constexpr SPassElement kElements[] = {
        {"RenderState", &EffectLoader::ReadRenderState},
        {"Transform", &EffectLoader::ReadTransform},
        {"VertexShaderConstant", &EffectLoader::ReadVertexShaderConstant},
        {"PixelShaderConstant", &EffectLoader::ReadPixelShaderConstant},
        {"VertexShader", &EffectLoader::ReadVertexShader},
        {"PixelShader", &EffectLoader::ReadPixelShader},
    };
    // Stages are numbered in document order: the number is the texture stage and the sampler.
    DWORD stageNumber = 0;
    bool enabled = true;
    // Each child is also checked against kElements; Stage and Disabled match none of those names.
    ForEachChildElement(pass, [&](const TiXmlElement& child) {
        if (IsElementNamed(child, "Stage"))
            ReadStage(child, stageNumber++);
        else if (IsElementNamed(child, "Disabled"))
            enabled = false;
        for (const SPassElement& element : kElements)
            if (IsElementNamed(child, element.pName))
                (this->*element.pRead)(child);
        return enabled;
    });
    // A disabled pass is dropped and does not advance m_iPassNumber, so the next pass takes its
    // number.
    if (!enabled)
        return;
    m_Technique.AddPass(m_Pass);
    ++m_iPassNumber;
}

EffectVariablePtr EffectLoader::LinkVariable(const std::string& name, const std::string& paramX, const std::string& paramY,
                                             const std::string& paramZ, const std::string& paramW)
{
    // Registered under m_iPassNumber, the count of passes added to the current technique so far,
    // then fetched back by name.
    m_Technique.RegisterVariable(name, m_iPassNumber, paramX, paramY, paramZ, paramW);
    return m_Technique.GetVariable(name);
}
