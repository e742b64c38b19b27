// The shader constants of a pass (VertexShaderConstant, PixelShaderConstant): their registers,
// their variables or literal vectors, and the HLSL declarations that let a shader name them.
#include "EffectLoader.h"

#include "EffectKeywords.h"
#include "EffectXml.h"

#include <tinyxml.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
struct SConstantType
{
    const char* pName;
    ShaderConstantKind eKind;
    const char* pHlslType;
    // Registers one value takes.
    int32_t iRegistersPerValue;
    // Declared as an array of its element count (divided by the rows of one value).
    bool bArray;
    int32_t iRowsPerValue;
};

constexpr SConstantType kConstantTypes[] = {
    {"Float4", ShaderConstantKind::Float4, "float4", 1, false, 1},
    {"Matrix", ShaderConstantKind::Matrix, "float4x4", 4, false, 1},
    {"MatrixArray", ShaderConstantKind::MatrixArray, "float4x4", 4, true, 1},
    {"MatrixArray4x3", ShaderConstantKind::MatrixArray4x3, "float4x3", 1, true, 3},
    {"Float4Array", ShaderConstantKind::Float4Array, "float4", 1, true, 1},
};

const char kConstantTypesExpected[] = "\"Matrix\", \"Float4\", \"MatrixArray\", \"MatrixArray4x3\" or \"Float4Array\"";

const SConstantType* FindConstantType(const std::string& text)
{
    for (const SConstantType& type : kConstantTypes)
        if (EqualsIgnoringCase(text, type.pName))
            return &type;
    return nullptr;
}

const char* ConstantElementName(EffectLoader::EShaderKind kind)
{
    return kind == EffectLoader::EShaderKind::Vertex ? "VertexShaderConstant" : "PixelShaderConstant";
}

// ArraySize as a decimal number, 1 when absent; a negative size counts as none.
int32_t ReadArraySize(const TiXmlElement& element)
{
    const char* const text = element.Attribute("ArraySize");
    if (!text)
        return 1;
    const long size = std::strtol(text, nullptr, 10);
    return size > 0 ? static_cast<int32_t>(size) : 0;
}

// "%i"; -1 when unreadable. A negative register is no register either.
int32_t ReadRegister(const char* text)
{
    int number = -1;
    if (std::sscanf(text, "%i", &number) != 1 || number < 0)
        return -1;
    return number;
}

// The four tuning parameter names: Params for all, each ParamX..ParamW for its own component.
std::array<std::string, 4> ReadParameterNames(const TiXmlElement& element)
{
    static const char* const kComponents[] = {"ParamX", "ParamY", "ParamZ", "ParamW"};
    const std::string all = AttributeText(element, "Params");
    std::array<std::string, 4> names;
    for (size_t i = 0; i < names.size(); ++i)
    {
        const char* const own = element.Attribute(kComponents[i]);
        names[i] = own ? own : all;
    }
    return names;
}
}  // namespace

bool ParseVector4(const std::string& text, EffectVariable& variable)
{
    D3DXVECTOR4 vector;
    if (std::sscanf(text.c_str(), "(%f, %f, %f, %f)", &vector.x, &vector.y, &vector.z, &vector.w) != 4)
        return false;
    variable.SetVector(vector);
    return true;
}

void EffectLoader::ReadShaderConstant(const TiXmlElement& element, EShaderKind kind)
{
    const char* const elementName = ConstantElementName(kind);
    const std::string typeText = AttributeText(element, "Type");
    const SConstantType* const type = FindConstantType(typeText);
    if (!type)
    {
        m_Messages.Add("Error in %s->Type: Find %s; Expected %s\n", elementName, typeText.c_str(), kConstantTypesExpected);
        return;
    }

    SConstantBank& bank = Bank(kind);
    const char* const registerText = element.Attribute("Register");
    const int32_t startRegister = registerText ? ReadRegister(registerText) : bank.iNextRegister;
    const int32_t elementCount = ReadArraySize(element) * type->iRowsPerValue;
    if (startRegister < 0)
    {
        // The counter keeps its place, so later constants without a Register are not moved.
        m_Messages.Add("Error in %s->Register: Find %s; Expected Integer\n", elementName, registerText);
        return;
    }
    bank.iNextRegister = startRegister + type->iRegistersPerValue * elementCount;

    const std::string valueText = AttributeText(element, "Value");
    std::string variableName;
    if (ReadVariableLink(valueText, variableName))
    {
        const std::array<std::string, 4> params = ReadParameterNames(element);
        const EffectVariablePtr variable = LinkVariable(variableName, params[0], params[1], params[2], params[3]);
        variable->SetArraySize(static_cast<uint32_t>(elementCount));
        if (type->eKind == ShaderConstantKind::MatrixArray)
            variable->SetMatrixArray(nullptr, 0);
        else if (type->eKind == ShaderConstantKind::MatrixArray4x3 || type->eKind == ShaderConstantKind::Float4Array)
            variable->SetVectorArray(nullptr, 0);
        if (kind == EShaderKind::Vertex)
            m_Pass.AddVertexShaderConstant(startRegister, type->eKind, elementCount, variable);
        else
            m_Pass.AddPixelShaderConstant(startRegister, type->eKind, elementCount, variable);
        bank.Declarations.push_back({startRegister, typeText, variableName, elementCount});
        return;
    }

    EffectVariable literal("", "");
    if (!ParseVector4(valueText, literal))
    {
        m_Messages.Add("Error in %s->Value: Find %s; Expected variable or vector\n", elementName, valueText.c_str());
        return;
    }
    if (kind == EShaderKind::Vertex)
        m_Pass.AddVertexShaderConstantValue(startRegister, type->eKind, literal);
    else
        m_Pass.AddPixelShaderConstantValue(startRegister, type->eKind, literal);
}

std::string EffectLoader::BuildConstantLines(const SConstantBank& bank)
{
    std::string lines;
    for (const HlslConstantDeclaration& declaration : bank.Declarations)
    {
        const SConstantType* const type = FindConstantType(declaration.strType);
        const int32_t length = type->bArray ? declaration.iElementCount / type->iRowsPerValue : 1;
        lines += std::string(type->pHlslType) + " " + declaration.strVariableName;
        if (length > 1)
            lines += "[" + std::to_string(length) + "]";
        lines += " : register(c" + std::to_string(declaration.iStartRegister) + ");\n";
    }
    return lines;
}

std::string EffectLoader::BuildVertexShaderPrologue(const std::string& code) const
{
    return BuildConstantLines(m_VertexConstants) + code;
}

std::string EffectLoader::BuildPixelShaderPrologue(const std::string& code) const
{
    std::string source;
    for (const SamplerDeclaration& sampler : m_Samplers)
        source += "sampler " + sampler.strVariableName + " : register(s" + std::to_string(sampler.uStage) + ");\n";
    return source + "\n" + BuildConstantLines(m_PixelConstants) + "\n" + code;
}
