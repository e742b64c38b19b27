// The shaders of a pass: VertexShader and PixelShader elements with their Match, Declaration and
// Code children, shader assembly and HLSL compilation, the Direct3D objects and the named variants
// a later element can Link to.
#include "EffectLoader.h"

#include "Engine/Graphics/DeviceManager.h"
#include "EffectKeywords.h"
#include "EffectXml.h"
#include "ShaderErrorReport.h"
#include "ShaderLoadingErrors.h"

#include <d3dx9.h>
#include <dxerr9.h>
#include <tinyxml.h>

#include <cstdio>

namespace
{
// The text of a D3DX message buffer, without its closing zeros.
std::string BufferText(ID3DXBuffer* buffer)
{
    if (!buffer)
        return std::string();
    // The buffer's size includes the terminating zeros, which are trimmed so they do not end up
    // inside the message.
    std::string text(static_cast<const char*>(buffer->GetBufferPointer()), buffer->GetBufferSize());
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

const DWORD* ByteCode(ID3DXBuffer& code)
{
    return static_cast<const DWORD*>(code.GetBufferPointer());
}

IDirect3DDevice9* ManagerDevice()
{
    return CDeviceManager::GetInstance()->GetDevice();
}
}  // namespace

void EffectLoader::ReadShader(const TiXmlElement& element, EShaderKind kind)
{
    // Each shader element starts with no name and no match, so variants do not inherit a Match
    // from an earlier shader element.
    m_Variant = SVariantState();
    m_Variant.strName = AttributeText(element, "Name");
    // Children are read in document order. Each Code becomes a variant under the Match read last
    // before it, and a vertex Code uses the Declaration read so far.
    ForEachChildElement(element, [&](const TiXmlElement& child) {
        if (kind == EShaderKind::Vertex && IsElementNamed(child, "Declaration"))
            ReadDeclaration(child);
        else if (IsElementNamed(child, "Code"))
            kind == EShaderKind::Vertex ? CreateVertexShader(child) : CreatePixelShader(child);
        else if (IsElementNamed(child, "Match"))
            ReadMatch(child);
        return true;
    });
    // A Link is handled after all the children, so the linked variant takes the last Match of this
    // element.
    if (const char* const link = element.Attribute("Link"))
        LinkShader(link, kind);
}

void EffectLoader::ReadMatch(const TiXmlElement& match)
{
    std::string variableName;
    if (!ReadVariableLink(AttributeText(match, "Value"), variableName))
    {
        m_Messages.Add("Expected variable in 'Value' attribute\n");
        return;
    }
    // The variable name is kept even when Equal fails below, so a bad Match swaps the variable but
    // keeps the previous Equal value.
    m_Variant.strMatchVariable = variableName;
    const char* const equal = match.Attribute("Equal");
    unsigned int equalValue = 0;
    if (!equal || std::sscanf(equal, "%u", &equalValue) != 1)
    {
        // The match keeps its previous value: the variant that follows is chosen on it.
        m_Messages.Add("Expected integer in 'Equal' attribute\n");
        return;
    }
    m_Variant.uEqual = equalValue;
    const char* const defaultText = match.Attribute("Default");
    int defaultValue = -1;
    // An absent or unreadable Default is -1, and TakeMatchVariable then leaves the variable's
    // value alone.
    if (!defaultText || std::sscanf(defaultText, "%i", &defaultValue) != 1)
        defaultValue = -1;
    m_Variant.iDefault = defaultValue;
}

ComRef<ID3DXBuffer> EffectLoader::BuildShaderCode(const TiXmlElement& code, EShaderKind kind)
{
    const std::string text = ReadElementText(code);
    // A Code without text adds no variant and records no message.
    if (text.empty())
        return ComRef<ID3DXBuffer>();
    const bool vertex = kind == EShaderKind::Vertex;
    const bool hlsl = EqualsIgnoringCase(AttributeText(code, "Type"), "hlsl");
    // The prologue is added only to HLSL. Assembly text is assembled as written, so it must name
    // registers itself.
    const std::string source = !hlsl ? text : vertex ? BuildVertexShaderPrologue(text) : BuildPixelShaderPrologue(text);

    ComRef<ID3DXBuffer> byteCode;
    ComRef<ID3DXBuffer> errors;
    HRESULT hr = E_FAIL;
    if (hlsl)
    {
        const char* const entry = code.Attribute("Entry");
        const char* const profile = code.Attribute("Profile");
        // The defaults are the entry point "main" and profile vs_2_0 or ps_2_0 by shader kind.
        hr = D3DXCompileShader(source.c_str(), static_cast<UINT>(source.size()), nullptr, nullptr, entry ? entry : "main",
                               profile ? profile : vertex ? "vs_2_0" : "ps_2_0", 0, &byteCode, &errors, nullptr);
    }
    else
    {
        hr = D3DXAssembleShader(source.c_str(), static_cast<UINT>(source.size()), nullptr, nullptr, 0, &byteCode, &errors);
    }
    if (SUCCEEDED(hr) && byteCode)
        return byteCode;
    // The report is built from the source actually compiled, prologue included, so positions the
    // compiler gives refer to that text.
    const std::string report = AnnotateShaderErrors(source, BufferText(errors.Get()));
    if (vertex)
        m_Messages.Add("Error in vertex shader: %s\n", report.c_str());
    else
        m_Messages.Add("Error in pixel shader: \n%s\n", report.c_str());
    return ComRef<ID3DXBuffer>();
}

void EffectLoader::CreateVertexShader(const TiXmlElement& code)
{
    const ComRef<ID3DXBuffer> byteCode = BuildShaderCode(code, EShaderKind::Vertex);
    if (!byteCode)
        return;
    IDirect3DDevice9* const device = ManagerDevice();
    const std::string effectName = m_pEffect->GetName();
    // Without a Declaration in this load there is no element array, not even its end marker: the
    // device is not handed one.
    ComRef<IDirect3DVertexDeclaration9> declaration;
    HRESULT hr = D3DERR_INVALIDCALL;
    // A missing device or a missing Declaration both leave D3DERR_INVALIDCALL. That is recorded
    // and thrown, dropping the technique being read.
    if (device && m_Declaration.HasDeclaration())
        hr = device->CreateVertexDeclaration(m_Declaration.GetElements(), &declaration);
    if (FAILED(hr))
    {
        m_Messages.Add("Effect %s: Failed to create vertex declaration: %s\n", effectName.c_str(), DXGetErrorString9A(hr));
        throw ErrorVertexShaderLoading();
    }
    ComRef<IDirect3DVertexShader9> shader;
    hr = device->CreateVertexShader(ByteCode(*byteCode.Get()), &shader);
    if (FAILED(hr))
    {
        m_Messages.Add("Effect %s: Failed to create vertex shader: %s\n", effectName.c_str(), DXGetErrorString9A(hr));
        throw ErrorVertexShaderLoading();
    }
    AddVertexVariant(shader.Get(), declaration.Get(), m_Declaration.GetSemantics());
    // A later shader of the same name replaces the earlier one for Links that follow it.
    if (!m_Variant.strName.empty())
        m_NamedVertexShaders[m_Variant.strName] = {declaration, m_Declaration.GetSemantics(), shader};
}

void EffectLoader::CreatePixelShader(const TiXmlElement& code)
{
    const ComRef<ID3DXBuffer> byteCode = BuildShaderCode(code, EShaderKind::Pixel);
    if (!byteCode)
        return;
    IDirect3DDevice9* const device = ManagerDevice();
    ComRef<IDirect3DPixelShader9> shader;
    const HRESULT hr = device ? device->CreatePixelShader(ByteCode(*byteCode.Get()), &shader) : D3DERR_INVALIDCALL;
    if (FAILED(hr))
    {
        m_Messages.Add("Effect %s: Failed to create pixel shader: %s\n", m_pEffect->GetName().c_str(), DXGetErrorString9A(hr));
        throw ErrorPixelShaderLoading();
    }
    AddPixelVariant(shader.Get());
    if (!m_Variant.strName.empty())
        m_NamedPixelShaders[m_Variant.strName] = shader;
}

// A Link finds only shaders named earlier in this load. An unknown name is recorded and adds
// nothing.
void EffectLoader::LinkShader(const std::string& link, EShaderKind kind)
{
    if (kind == EShaderKind::Vertex)
    {
        const auto found = m_NamedVertexShaders.find(link);
        if (found == m_NamedVertexShaders.end())
        {
            m_Messages.Add("Can't find link to vertex shader %s\n", link.c_str());
            return;
        }
        const SNamedVertexShader& named = found->second;
        AddVertexVariant(named.pShader.Get(), named.pDeclaration.Get(), named.Semantics);
        return;
    }
    const auto found = m_NamedPixelShaders.find(link);
    if (found == m_NamedPixelShaders.end())
    {
        m_Messages.Add("Can't find link to pixel shader %s\n", link.c_str());
        return;
    }
    AddPixelVariant(found->second.Get());
}

EffectVariablePtr EffectLoader::TakeMatchVariable()
{
    if (m_Variant.strMatchVariable.empty())
        return nullptr;
    EffectVariablePtr variable = LinkVariable(m_Variant.strMatchVariable);
    const EffectVariableType type = variable->GetType();
    // The Default is written only into a variable that has no type yet or holds a DWORD, so a
    // value of another type is kept. It is written again at each variant that uses the match.
    if (m_Variant.iDefault >= 0 && (type == TVUndefined || type == TVDWORD))
        variable->SetDWORD(static_cast<DWORD>(m_Variant.iDefault));
    return variable;
}

void EffectLoader::AddVertexVariant(IDirect3DVertexShader9* shader, IDirect3DVertexDeclaration9* declaration,
                                    const std::vector<std::string>& semantics)
{
    const EffectVariablePtr match = TakeMatchVariable();
    // Without a match, the variant is added with 0 and no variable.
    m_Pass.AddVertexShader(shader, declaration, match ? m_Variant.uEqual : 0, match);
    m_Pass.SetRequiredStreams(semantics);
}

void EffectLoader::AddPixelVariant(IDirect3DPixelShader9* shader)
{
    const EffectVariablePtr match = TakeMatchVariable();
    m_Pass.AddPixelShader(shader, match ? m_Variant.uEqual : 0, match);
}
