// Reads one effect description (XML, its "<lua>" blocks already expanded) into an Effect: name,
// condition and techniques with their passes, states, shader constants and shaders, whose Direct3D
// objects are created on the device manager's device. A loader serves one load: make it, call one
// load operation, read the messages. It never stops on a bad element: it records a message, skips
// the element and goes on; only a shader object the device refuses drops the technique being read,
// which is how a description falls back to its next, simpler technique.
//
//   EffectLoader loader;
//   loader.Load(text.data(), static_cast<int>(text.size()), effect);
//   for (const std::string& message : loader.GetMessages()) LogPrint(GlobalLog, "%s\n", message.c_str());
#pragma once

#include "Engine/Effects/Effect.h"
#include "Engine/Utils/ComRef.h"
#include "LoaderMessages.h"
#include "VertexDeclarationBuilder.h"

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;
struct ID3DXBuffer;

// A constant an HLSL shader of the pass sees by name: declared in its prologue at its register.
struct HlslConstantDeclaration
{
    int32_t iStartRegister;
    std::string strType;
    std::string strVariableName;
    int32_t iElementCount;
};

// A stage texture an HLSL pixel shader of the pass sees as a sampler.
struct SamplerDeclaration
{
    DWORD uStage;
    std::string strVariableName;
};

class EffectLoader
{
public:
    enum class EShaderKind
    {
        Vertex,
        Pixel,
    };

    // Appends what the text describes to the effect; true when it has a top-level Effect element.
    // An XML error is recorded with the parser's own words, and what the parser read is still used.
    // A text that CheckEffectText refuses is not parsed: false, the reason recorded, the effect as
    // it was.
    bool Load(const char* text, int length, Effect& effect);
    // The same for a disk file; true when the file was read and parsed whole and has an Effect element.
    bool LoadFile(const char* path, Effect& effect);
    bool ReadDocument(const TiXmlDocument& document, Effect& effect);

    // For a Condition read on its own (a meta effect's header): the effect it appends to.
    void SetTarget(Effect& effect) { m_pEffect = &effect; }
    void ReadCondition(const TiXmlElement& condition);
    void ReadConditionTexture(const TiXmlElement& texture);
    // A text whose root is a Name or a Condition element; both empty the messages and give true
    // unless the text is refused before parsing.
    bool LoadNameBlock(const char* text, Effect& effect);
    bool LoadConditionBlock(const char* text, Effect& effect);
    // The element's first child when it is text (plain or CDATA), else empty.
    static std::string ReadElementText(const TiXmlElement& element);

    const std::vector<std::string>& GetMessages() const { return m_Messages.Get(); }
    // False when the text of the last Load did not parse to its end (the XML error is among the
    // messages): what was read from it is only part of the description.
    bool ParsedWhole() const { return m_bParsedWhole; }

    // The HLSL source compiled for a shader of the pass read so far: the declarations of the linked
    // constants (and, for a pixel shader, a sampler per stage texture) before the code.
    std::string BuildVertexShaderPrologue(const std::string& code) const;
    std::string BuildPixelShaderPrologue(const std::string& code) const;

private:
    // Parses the text unless CheckEffectText refuses it (false, the messages hold only the reason).
    bool ParseChecked(const std::string& text, TiXmlDocument& document);

    struct SConstantBank
    {
        int32_t iNextRegister = 0;
        std::vector<HlslConstantDeclaration> Declarations;
    };

    // What the VertexShader or PixelShader element being read says about its variants.
    struct SVariantState
    {
        std::string strName;
        std::string strMatchVariable;
        DWORD uEqual = 0;
        int32_t iDefault = -1;
    };

    struct SNamedVertexShader
    {
        ComRef<IDirect3DVertexDeclaration9> pDeclaration;
        std::vector<std::string> Semantics;
        ComRef<IDirect3DVertexShader9> pShader;
    };

    void ReadEffect(const TiXmlElement& effect);
    void ReadTechnique(const TiXmlElement& technique);
    // False when the technique is disabled.
    bool ReadTechniqueChildren(const TiXmlElement& technique);
    void ReadPass(const TiXmlElement& pass);

    // Registers the name with the technique for the current pass and gives its shared variable.
    EffectVariablePtr LinkVariable(const std::string& name, const std::string& paramX = "", const std::string& paramY = "",
                                   const std::string& paramZ = "", const std::string& paramW = "");

    // State elements.
    void ReadStage(const TiXmlElement& stage, DWORD stageNumber);
    void ReadTextureStageState(const TiXmlElement& element, DWORD stageNumber);
    void ReadSamplerState(const TiXmlElement& element, DWORD stageNumber);
    void ReadTexture(const TiXmlElement& element, DWORD stageNumber);
    void ReadRenderState(const TiXmlElement& element);
    void ReadTransform(const TiXmlElement& element);
    template <typename Lookup, typename Parse, typename AddEntry>
    void ReadStateElement(const TiXmlElement& element, Lookup lookup, Parse parse, AddEntry addEntry);

    // Shader constants.
    void ReadVertexShaderConstant(const TiXmlElement& element) { ReadShaderConstant(element, EShaderKind::Vertex); }
    void ReadPixelShaderConstant(const TiXmlElement& element) { ReadShaderConstant(element, EShaderKind::Pixel); }
    void ReadShaderConstant(const TiXmlElement& element, EShaderKind kind);
    // The entry of a constant whose type, register and size were taken (its registers on the device).
    void AddShaderConstant(const TiXmlElement& element, EShaderKind kind, ShaderConstantKind constantKind,
                           int32_t startRegister, int32_t elementCount);
    SConstantBank& Bank(EShaderKind kind) { return kind == EShaderKind::Vertex ? m_VertexConstants : m_PixelConstants; }
    static std::string BuildConstantLines(const SConstantBank& bank);

    // Shaders.
    void ReadVertexShader(const TiXmlElement& element) { ReadShader(element, EShaderKind::Vertex); }
    void ReadPixelShader(const TiXmlElement& element) { ReadShader(element, EShaderKind::Pixel); }
    void ReadShader(const TiXmlElement& element, EShaderKind kind);
    void ReadMatch(const TiXmlElement& match);
    void ReadDeclaration(const TiXmlElement& declaration) { m_Declaration.Read(declaration, m_Messages); }
    // Raise ErrorVertexShaderLoading or ErrorPixelShaderLoading when the device refuses an object.
    void CreateVertexShader(const TiXmlElement& code);
    void CreatePixelShader(const TiXmlElement& code);
    // The byte code of the Code element, or null when it has no text or does not build (recorded).
    ComRef<ID3DXBuffer> BuildShaderCode(const TiXmlElement& code, EShaderKind kind);
    void LinkShader(const std::string& link, EShaderKind kind);
    // The match of the current variant: its value and variable (null without a match).
    EffectVariablePtr TakeMatchVariable();
    void AddVertexVariant(IDirect3DVertexShader9* shader, IDirect3DVertexDeclaration9* declaration,
                          const std::vector<std::string>& semantics);
    void AddPixelVariant(IDirect3DPixelShader9* shader);

    CLoaderMessages m_Messages;
    bool m_bParsedWhole = true;
    Effect* m_pEffect = nullptr;
    Technique m_Technique;
    Pass m_Pass;
    int32_t m_iPassNumber = 0;
    SConstantBank m_VertexConstants;
    SConstantBank m_PixelConstants;
    std::vector<SamplerDeclaration> m_Samplers;
    CVertexDeclarationBuilder m_Declaration;
    SVariantState m_Variant;
    std::map<std::string, SNamedVertexShader> m_NamedVertexShaders;
    std::map<std::string, ComRef<IDirect3DPixelShader9>> m_NamedPixelShaders;
};

// "(x, y, z, w)" into the variable as a vector; false when four numbers do not read.
bool ParseVector4(const std::string& text, EffectVariable& variable);
