// The fixed-function state elements of a pass: Stage with its TextureStageState, SamplerState and
// Texture children, RenderState and Transform.
#include "EffectLoader.h"

#include "EffectKeywords.h"
#include "EffectXml.h"

#include <tinyxml.h>

// Reads the State and Value attributes of one state element and hands (state, value, variable) to
// addEntry. Lookup turns the state name into its number and parse turns the value text into a
// DWORD. Both report failure only by filling expectation, never through their return value. Any
// failure adds a message and nothing else, so a refused element leaves the pass unchanged.
template <typename Lookup, typename Parse, typename AddEntry>
void EffectLoader::ReadStateElement(const TiXmlElement& element, Lookup lookup, Parse parse, AddEntry addEntry)
{
    const std::string stateText = AttributeText(element, "State");
    std::string expectation;
    const DWORD state = lookup(stateText, expectation);
    if (!expectation.empty())
    {
        m_Messages.Add("Error: Find: %s; expected: %s.", stateText.c_str(), expectation.c_str());
        return;
    }
    const std::string valueText = AttributeText(element, "Value");
    std::string variableName;
    if (ReadVariableLink(valueText, variableName))
    {
        // A linked entry carries 0 as its value; the variable supplies the real value each time
        // the pass is applied.
        addEntry(state, 0, LinkVariable(variableName));
        return;
    }
    // Parse gets the state number because the accepted value forms depend on the state. For
    // example, TexCoordIndex takes a number or a camera-space name, while AlphaTestEnable takes
    // only TRUE or FALSE. Expectation is still empty here, because any failure above returned
    // early.
    const DWORD value = parse(state, valueText, expectation);
    if (!expectation.empty())
    {
        m_Messages.Add("Error: Find: %s; expected: %s.", valueText.c_str(), expectation.c_str());
        return;
    }
    addEntry(state, value, nullptr);
}

void EffectLoader::ReadStage(const TiXmlElement& stage, DWORD stageNumber)
{
    // Returning false ends the walk at Disabled, so later children of the same stage are never
    // read. Unknown element names fall through to true and are passed over.
    ForEachChildElement(stage, [&](const TiXmlElement& child) {
        if (IsElementNamed(child, "TextureStageState"))
            ReadTextureStageState(child, stageNumber);
        else if (IsElementNamed(child, "SamplerState"))
            ReadSamplerState(child, stageNumber);
        else if (IsElementNamed(child, "Texture"))
            ReadTexture(child, stageNumber);
        else if (IsElementNamed(child, "Disabled"))
            return false;
        return true;
    });
}

void EffectLoader::ReadTextureStageState(const TiXmlElement& element, DWORD stageNumber)
{
    ReadStateElement(element, &LookupTextureStageState, &ParseTextureStageValue,
                     [&](DWORD state, DWORD value, const EffectVariablePtr& variable) {
                         // The lambda casts the DWORD state back to the enum the pass expects; the
                         // stage number comes from the enclosing Stage.
                         m_Pass.AddTextureStageState(stageNumber, static_cast<D3DTEXTURESTAGESTATETYPE>(state), value, variable);
                     });
}

void EffectLoader::ReadSamplerState(const TiXmlElement& element, DWORD stageNumber)
{
    ReadStateElement(element, &LookupSamplerState, &ParseSamplerValue,
                     [&](DWORD state, DWORD value, const EffectVariablePtr& variable) {
                         m_Pass.AddSamplerState(stageNumber, static_cast<D3DSAMPLERSTATETYPE>(state), value, variable);
                     });
}

void EffectLoader::ReadRenderState(const TiXmlElement& element)
{
    ReadStateElement(element, &LookupRenderState, &ParseRenderStateValue,
                     [&](DWORD state, DWORD value, const EffectVariablePtr& variable) {
                         m_Pass.AddRenderState(static_cast<D3DRENDERSTATETYPE>(state), value, variable);
                     });
}

// Texture values must be variable links; a literal only earns a warning.
void EffectLoader::ReadTexture(const TiXmlElement& element, DWORD stageNumber)
{
    const std::string valueText = AttributeText(element, "Value");
    std::string variableName;
    if (!ReadVariableLink(valueText, variableName))
    {
        m_Messages.Add("Warning: Texture value is not a variable(\"%s\").", valueText.c_str());
        return;
    }
    // A stage the device manager does not cache is refused by the pass; it gets no sampler either.
    if (m_Pass.AddTexture(stageNumber, LinkVariable(variableName)))
        m_Samplers.push_back({stageNumber, variableName});
}

void EffectLoader::ReadTransform(const TiXmlElement& element)
{
    const std::string stateText = AttributeText(element, "State");
    std::string expectation;
    // Unlike the other state elements, a transform accepts only a variable link, so there is no
    // value parser.
    const DWORD state = LookupTransformState(stateText, expectation);
    if (!expectation.empty())
    {
        m_Messages.Add("Error: Find %s; Expected: %s\n", stateText.c_str(), expectation.c_str());
        return;
    }
    std::string variableName;
    if (!ReadVariableLink(AttributeText(element, "Value"), variableName))
    {
        m_Messages.Add("Transformation value must be variable\n");
        return;
    }
    m_Pass.AddTransform(static_cast<D3DTRANSFORMSTATETYPE>(state), LinkVariable(variableName));
}
