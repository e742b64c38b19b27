// The shader constants of a pass (VertexShaderConstant, PixelShaderConstant): their registers,
// their variables or literal vectors, and the HLSL declarations that let a shader name them.
#include "EffectLoader.h"

#include "EffectKeywords.h"
#include "EffectXml.h"

#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// A constant type's row of kConstantTypes: the name matched against the Type attribute ignoring
// case, the kind the pass gets, and the HLSL type its declaration uses.
struct SConstantType
{
    const char* pName;
    ShaderConstantKind eKind;
    const char* pHlslType;
    // Registers one value takes.
    int32_t iRegistersPerValue;
    // Declared as an array of its element count (divided by the rows of one value).
    bool bArray;
    // Element count per value of ArraySize. For example, MatrixArray4x3 with ArraySize 2 gives 2 *
    // 3 = 6 elements, one register each.
    int32_t iRowsPerValue;
};

// FindConstantType searches this table in order. BuildConstantLines looks a declaration's type up
// here again, so each accepted Type text has a row.
constexpr SConstantType kConstantTypes[] = {
    {"Float4", ShaderConstantKind::Float4, "float4", 1, false, 1},
    {"Matrix", ShaderConstantKind::Matrix, "float4x4", 4, false, 1},
    {"MatrixArray", ShaderConstantKind::MatrixArray, "float4x4", 4, true, 1},
    {"MatrixArray4x3", ShaderConstantKind::MatrixArray4x3, "float4x3", 1, true, 3},
    {"Float4Array", ShaderConstantKind::Float4Array, "float4", 1, true, 1},
};

// Float constant registers of shader model 3, the most a Direct3D 9 device has for each kind of
// shader: a constant must end within them.
constexpr int64_t kVertexConstantRegisters = 256;
constexpr int64_t kPixelConstantRegisters = 224;

// The message text listing the accepted Type names.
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

// The cap on ArraySize. With it, the largest product 0xFFFFFFFF * 3 rows * 4 registers still fits
// in 64 bits, so the range check in ReadShaderConstant cannot overflow.
constexpr long long kLargestArraySize = 0xFFFFFFFFLL;

int64_t ConstantRegisters(EffectLoader::EShaderKind kind)
{
    return kind == EffectLoader::EShaderKind::Vertex ? kVertexConstantRegisters : kPixelConstantRegisters;
}

// ArraySize as a decimal number, 1 when absent; a negative size counts as none. In 64 bits and
// held below 2^32, so that a size far past the registers is seen as such and its registers never
// wrap.
int64_t ReadArraySize(const char* text)
{
    if (!text)
        return 1;
    // Text without leading digits reads as 0, so such an ArraySize gives a constant of no elements
    // and no registers.
    const long long size = std::strtoll(text, nullptr, 10);
    return std::clamp<long long>(size, 0, kLargestArraySize);
}

// As "%i" reads it (decimal, 0x hexadecimal, 0 octal); -1 when unreadable. A negative register is
// no register either.
int64_t ReadRegister(const char* text)
{
    char* end = nullptr;
    // Base 0 takes "16", "0x10" and "020" as the same register. Text like "c16" has no leading
    // digit, leaves end at text and is refused.
    const long long number = std::strtoll(text, &end, 0);
    if (end == text || number < 0)
        return -1;
    return number;
}

// The four tuning parameter names: Params for all, each ParamX..ParamW for its own component.
std::array<std::string, 4> ReadParameterNames(const TiXmlElement& element)
{
    // Params is the default for every component, and a component's own attribute overrides it. For
    // example, Params="a" ParamY="b" gives a, b, a, a.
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
    // A space in the format matches any run of whitespace, including none, so "(1,2,3,4)" reads as
    // well as "(1, 2, 3, 4)".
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
    // Without a Register, the constant starts at the bank's next free register: the end of the
    // last accepted constant of this shader kind.
    const int64_t startRegister = registerText ? ReadRegister(registerText) : bank.iNextRegister;
    if (startRegister < 0)
    {
        // The counter keeps its place, so later constants without a Register are not moved.
        m_Messages.Add("Error in %s->Register: Find %s; Expected Integer\n", elementName, registerText);
        return;
    }
    const int64_t registers = ConstantRegisters(kind);
    // Only the start is checked here. For example, a vertex constant at register 256 is refused,
    // while one at 255 passes on to the size check.
    if (startRegister >= registers)
    {
        // Without a Register attribute, the message shows the counter's register as "cN (the next
        // free one)", since there is no text to quote.
        m_Messages.Add("Error in %s->Register: Find %s; Expected Integer from 0 to %d\n", elementName,
                       registerText ? registerText : ("c" + std::to_string(startRegister) + " (the next free one)").c_str(),
                       int(registers - 1));
        return;
    }
    const char* const sizeText = element.Attribute("ArraySize");
    const int64_t elementCount = ReadArraySize(sizeText) * type->iRowsPerValue;
    const int64_t valueRegisters = int64_t(type->iRegistersPerValue) * type->iRowsPerValue;
    // The end must not pass the last register. For example, a vertex Matrix at 254 needs 254 + 4 =
    // 258 > 256, so it is refused, and the message gives (256 - 254) / 4 = 0 values as the most
    // allowed.
    if (startRegister + type->iRegistersPerValue * elementCount > registers)
    {
        m_Messages.Add("Error in %s->ArraySize: Find %s; Expected at most %d from register %d of %d\n", elementName,
                       sizeText ? sizeText : "1 (none given)", int((registers - startRegister) / valueRegisters),
                       int(startRegister), int(registers));
        return;
    }
    // The counter moves only on an accepted constant, to just past its registers.
    bank.iNextRegister = static_cast<int32_t>(startRegister + type->iRegistersPerValue * elementCount);
    AddShaderConstant(element, kind, type->eKind, static_cast<int32_t>(startRegister), static_cast<int32_t>(elementCount));
}

void EffectLoader::AddShaderConstant(const TiXmlElement& element, EShaderKind kind, ShaderConstantKind constantKind,
                                     int32_t startRegister, int32_t elementCount)
{
    const char* const elementName = ConstantElementName(kind);
    SConstantBank& bank = Bank(kind);
    const std::string valueText = AttributeText(element, "Value");
    std::string variableName;
    // A "Variable:" link makes a constant bound to a shared technique variable. Any other Value
    // must be a literal vector.
    if (ReadVariableLink(valueText, variableName))
    {
        const std::array<std::string, 4> params = ReadParameterNames(element);
        const EffectVariablePtr variable = LinkVariable(variableName, params[0], params[1], params[2], params[3]);
        // The array size is the element count, so for MatrixArray4x3 it counts rows: 6 for
        // ArraySize 2.
        variable->SetArraySize(static_cast<uint32_t>(elementCount));
        if (constantKind == ShaderConstantKind::MatrixArray)
            variable->SetMatrixArray(nullptr, 0);
        else if (constantKind == ShaderConstantKind::MatrixArray4x3 || constantKind == ShaderConstantKind::Float4Array)
            variable->SetVectorArray(nullptr, 0);
        if (kind == EShaderKind::Vertex)
            m_Pass.AddVertexShaderConstant(startRegister, constantKind, elementCount, variable);
        else
            m_Pass.AddPixelShaderConstant(startRegister, constantKind, elementCount, variable);
        // Only linked constants get a declaration, so HLSL code can name a literal constant only
        // by its register. The Type text is stored as written and is matched again ignoring case.
        bank.Declarations.push_back({startRegister, AttributeText(element, "Type"), variableName, elementCount});
        return;
    }

    EffectVariable literal("", "");
    if (!ParseVector4(valueText, literal))
    {
        m_Messages.Add("Error in %s->Value: Find %s; Expected variable or vector\n", elementName, valueText.c_str());
        return;
    }
    // A literal takes its kind and register, but no element count: one vector.
    if (kind == EShaderKind::Vertex)
        m_Pass.AddVertexShaderConstantValue(startRegister, constantKind, literal);
    else
        m_Pass.AddPixelShaderConstantValue(startRegister, constantKind, literal);
}

std::string EffectLoader::BuildConstantLines(const SConstantBank& bank)
{
    std::string lines;
    for (const HlslConstantDeclaration& declaration : bank.Declarations)
    {
        const SConstantType* const type = FindConstantType(declaration.strType);
        // Only array types are declared with a length, in values, not rows. For example,
        // MatrixArray4x3 with 6 elements gives float4x3 Name[2]. A Matrix is declared as one
        // float4x4 whatever its ArraySize.
        const int32_t length = type->bArray ? declaration.iElementCount / type->iRowsPerValue : 1;
        lines += std::string(type->pHlslType) + " " + declaration.strVariableName;
        // A length of 1 (or 0) is declared without brackets, as a plain variable.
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
    // Sampler lines come first, then a blank line, the constant lines, another blank line and the
    // code. Each sampler binds its stage number as register sN.
    return source + "\n" + BuildConstantLines(m_PixelConstants) + "\n" + code;
}
