// The words of the device state dump. They are the dump's file format, so they are its own tables:
// the device manager's state names (for its log lines) differ in places.
#include "Engine/Overlay/DeviceStateNames.h"

#include "Engine/Utils/Log.h"

#include <cstring>

namespace
{
// One entry of a name table, mapping a state's numeric value to its dump word. Tables are scanned
// in order, so if a value appeared twice only its first entry would ever be written.
struct SValueName
{
    DWORD value;
    const char* text;
};

// Pointer plus length, so one SStateWords row can refer to a name table of any size.
struct SNameTable
{
    const SValueName* entries;
    size_t count;
};

// Takes N from the array's own type, so a table's count cannot drift from its entries. For
// example, kFillNames has three entries and gets count 3.
template <size_t N>
constexpr SNameTable Table(const SValueName (&entries)[N])
{
    return {entries, N};
}

// A blend value not listed here, such as D3DBLEND_BLENDFACTOR, is written as empty text, not as
// "Undefined".
const SValueName kBlendNames[] = {{1, "Zero"},         {2, "One"},          {3, "SrcColor"},     {4, "InvSrcColor"},
                                  {5, "SrcAlpha"},     {6, "InvSrcAlpha"},  {7, "DestAlpha"},    {8, "InvDestAlpha"},
                                  {9, "DestColor"},    {10, "InvDestColor"}, {11, "SrcAlphaSat"}, {12, "BothSrcAlpha"},
                                  {13, "BothInvSrcAlpha"}};
const SValueName kFillNames[] = {{1, "Point"}, {2, "WireFrame"}, {3, "Solid"}};
const SValueName kShadeNames[] = {{1, "Flat"}, {2, "Gouraud"}, {3, "Phong"}};
const SValueName kCullNames[] = {{1, "None"}, {2, "Front"}, {3, "Back"}};
const SValueName kCompareNames[] = {{1, "Never"},   {2, "Less"},     {3, "Equal"},        {4, "LessEqual"},
                                    {5, "Greater"}, {6, "NotEqual"}, {7, "GreaterEqual"}, {8, "Always"}};
// Fog starts at 0 ("None"), unlike most tables here, which start at 1. Both FogTableMode and
// FogVertexMode share it.
const SValueName kFogNames[] = {{0, "None"}, {1, "Exp"}, {2, "Exp2"}, {3, "Linear"}};
const SValueName kStencilOpNames[] = {{1, "Keep"},    {2, "Zero"},   {3, "Replace"}, {4, "IncrSat"},
                                      {5, "DecrSat"}, {6, "Invert"}, {7, "Incr"},    {8, "Decr"}};
const SValueName kMaterialSourceNames[] = {{0, "Material"}, {1, "Diffuse"}, {2, "Specular"}};
// The lookup is exact, so any value between 3 and 255, or above 256, gets empty text.
const SValueName kVertexBlendNames[] = {{0, "Disable"},  {1, "1Weights"},   {2, "2Weights"},
                                        {3, "3Weights"}, {255, "Tweening"}, {256, "0Weights"}};
const SValueName kPatchEdgeNames[] = {{0, "Discrete"}, {1, "Continuous"}};
const SValueName kBlendOpNames[] = {{1, "Add"}, {2, "Subtract"}, {3, "RevSubtract"}, {4, "Min"}, {5, "Max"}};
const SValueName kTextureOpNames[] = {
    {1, "Disable"},           {2, "SelectArg1"},
    {3, "SelectArg2"},        {4, "Modulate"},
    {5, "Modulate2x"},        {6, "Modulate4x"},
    {7, "Add"},               {8, "AddSigned"},
    {9, "AddSigned2x"},       {10, "Subtract"},
    {11, "AddSmooth"},        {12, "BlendDiffuseAlpha"},
    {13, "BlendTextureAlpha"}, {14, "BlendFactorAlpha"},
    {15, "BlendTextureAlphaPM"}, {16, "BlendCurrentAlpha"},
    {17, "Premodulate"},      {18, "ModulateAlpha_AddColor"},
    {19, "ModulateAlpha_AddAlpha"}, {20, "ModulateInvAlpha_AddColor"},
    {21, "ModulateInvColor_AddAlpha"}, {22, "BumpenvMap"},
    {23, "BumpenvMapLuminance"}, {24, "DotProduct3"},
    {25, "MultiplyAdd"},      {26, "Lerp"}};
// The whole value is looked up: an argument with a modifier bit has no name.
const SValueName kTextureArgNames[] = {{0, "Diffuse"},     {1, "Current"},     {2, "Texture"},
                                       {3, "TFactor"},     {4, "Specular"},    {5, "Temp"},
                                       {15, "SelectMask"}, {16, "Complement"}, {32, "AlphaReplicate"}};
// A count combined with the projected flag matches no entry, so it is written as empty text, as
// the test shows for Count3 with Projected.
const SValueName kTransformFlagNames[] = {{0, "Disable"}, {1, "Count1"}, {2, "Count2"},
                                          {3, "Count3"},  {4, "Count4"}, {256, "Projected"}};
const SValueName kAddressNames[] = {{1, "Wrap"}, {2, "Mirror"}, {3, "Clamp"}, {4, "Border"}, {5, "MirrorOnce"}};
const SValueName kFilterNames[] = {{0, "None"}, {1, "Point"}, {2, "Linear"}, {3, "Anisotropic"}};

// Wrappers that the state rows point to. One wrapper can serve several states, for example kBlend
// for both SrcBlend and DestBlend.
constexpr SNameTable kBlend = Table(kBlendNames);
constexpr SNameTable kFill = Table(kFillNames);
constexpr SNameTable kShade = Table(kShadeNames);
constexpr SNameTable kCull = Table(kCullNames);
constexpr SNameTable kCompare = Table(kCompareNames);
constexpr SNameTable kFog = Table(kFogNames);
constexpr SNameTable kStencilOp = Table(kStencilOpNames);
constexpr SNameTable kMaterialSource = Table(kMaterialSourceNames);
constexpr SNameTable kVertexBlend = Table(kVertexBlendNames);
constexpr SNameTable kPatchEdge = Table(kPatchEdgeNames);
constexpr SNameTable kBlendOp = Table(kBlendOpNames);
constexpr SNameTable kTextureOp = Table(kTextureOpNames);
constexpr SNameTable kTextureArg = Table(kTextureArgNames);
constexpr SNameTable kTransformFlags = Table(kTransformFlagNames);
constexpr SNameTable kAddress = Table(kAddressNames);
constexpr SNameTable kFilter = Table(kFilterNames);

// How a state's value is written: a truth, hexadecimal, the float with the value's bits, or a word
// of a name table.
enum class EValueFormat
{
    Bool,
    Hex,
    Float,
    // Named is the only format that reads SStateWords::names. Every Bool, Hex and Float row in the
    // tables below pairs with nullptr.
    Named
};

// One dump row: the device state, its dump word, how its value is written and, for Named only,
// which name table gives the value's word.
struct SStateWords
{
    DWORD state;
    const char* name;
    EValueFormat format;
    const SNameTable* names;
};

// One-letter aliases that keep each table row on one line.
constexpr EValueFormat B = EValueFormat::Bool;
constexpr EValueFormat X = EValueFormat::Hex;
constexpr EValueFormat F = EValueFormat::Float;
constexpr EValueFormat N = EValueFormat::Named;

// Row order is the dump's order. GetDumpedRenderState(i) returns row i, and the test pins
// DepthBias at index 21, between FogDensity and RangeFogEnable. Inserting, removing or moving a
// row changes where every later state is written.
const SStateWords kRenderStates[] = {
    {D3DRS_ZENABLE, "ZEnable", B, nullptr},
    {D3DRS_FILLMODE, "FillMode", N, &kFill},
    {D3DRS_SHADEMODE, "ShadeMode", N, &kShade},
    {D3DRS_ZWRITEENABLE, "ZWriteEnable", B, nullptr},
    {D3DRS_ALPHATESTENABLE, "AlphaTestEnable", B, nullptr},
    {D3DRS_LASTPIXEL, "LastPixel", B, nullptr},
    {D3DRS_SRCBLEND, "SrcBlend", N, &kBlend},
    {D3DRS_DESTBLEND, "DestBlend", N, &kBlend},
    {D3DRS_CULLMODE, "CullMode", N, &kCull},
    {D3DRS_ZFUNC, "ZFunc", N, &kCompare},
    {D3DRS_ALPHAREF, "AlphaRef", X, nullptr},
    {D3DRS_ALPHAFUNC, "AlphaFunc", N, &kCompare},
    {D3DRS_DITHERENABLE, "DitherEnable", B, nullptr},
    {D3DRS_ALPHABLENDENABLE, "AlphaBlendEnable", B, nullptr},
    {D3DRS_FOGENABLE, "FogEnable", B, nullptr},
    {D3DRS_SPECULARENABLE, "SpecularEnable", B, nullptr},
    {D3DRS_FOGCOLOR, "FogColor", X, nullptr},
    {D3DRS_FOGTABLEMODE, "FogTableMode", N, &kFog},
    {D3DRS_FOGSTART, "FogStart", F, nullptr},
    {D3DRS_FOGEND, "FogEnd", F, nullptr},
    {D3DRS_FOGDENSITY, "FogDensity", F, nullptr},
    {D3DRS_DEPTHBIAS, "DepthBias", X, nullptr},
    {D3DRS_RANGEFOGENABLE, "RangeFogEnable", B, nullptr},
    {D3DRS_STENCILENABLE, "StencilEnable", B, nullptr},
    {D3DRS_STENCILFAIL, "StencilFail", N, &kStencilOp},
    {D3DRS_STENCILZFAIL, "StencilZFail", N, &kStencilOp},
    {D3DRS_STENCILPASS, "StencilPass", N, &kStencilOp},
    {D3DRS_STENCILFUNC, "StencilFunc", N, &kCompare},
    {D3DRS_STENCILREF, "StencilRef", X, nullptr},
    {D3DRS_STENCILMASK, "StencilMask", X, nullptr},
    {D3DRS_STENCILWRITEMASK, "StencilWriteMask", X, nullptr},
    {D3DRS_TEXTUREFACTOR, "TextureFactor", X, nullptr},
    {D3DRS_WRAP0, "Wrap0", X, nullptr},
    {D3DRS_WRAP1, "Wrap1", X, nullptr},
    {D3DRS_WRAP2, "Wrap2", X, nullptr},
    {D3DRS_WRAP3, "Wrap3", X, nullptr},
    {D3DRS_WRAP4, "Wrap4", X, nullptr},
    {D3DRS_WRAP5, "Wrap5", X, nullptr},
    {D3DRS_WRAP6, "Wrap6", X, nullptr},
    {D3DRS_WRAP7, "Wrap7", X, nullptr},
    {D3DRS_CLIPPING, "Clipping", B, nullptr},
    {D3DRS_LIGHTING, "Lighting", B, nullptr},
    {D3DRS_AMBIENT, "Ambient", X, nullptr},
    {D3DRS_FOGVERTEXMODE, "FogVertexMode", N, &kFog},
    {D3DRS_COLORVERTEX, "ColorVertex", B, nullptr},
    {D3DRS_LOCALVIEWER, "LocalViewer", B, nullptr},
    {D3DRS_NORMALIZENORMALS, "NormalizeNormals", B, nullptr},
    {D3DRS_DIFFUSEMATERIALSOURCE, "DiffuseMaterialSource", N, &kMaterialSource},
    {D3DRS_SPECULARMATERIALSOURCE, "SpecularMaterialSource", N, &kMaterialSource},
    {D3DRS_AMBIENTMATERIALSOURCE, "AmbientMaterialSource", N, &kMaterialSource},
    {D3DRS_EMISSIVEMATERIALSOURCE, "EmissiveMaterialSource", N, &kMaterialSource},
    {D3DRS_VERTEXBLEND, "VertexBlend", N, &kVertexBlend},
    {D3DRS_CLIPPLANEENABLE, "ClipPlaneEnable", B, nullptr},
    {D3DRS_POINTSIZE, "PointSize", F, nullptr},
    {D3DRS_POINTSIZE_MIN, "PointSizeMin", F, nullptr},
    {D3DRS_POINTSPRITEENABLE, "PointSpriteEnable", B, nullptr},
    {D3DRS_POINTSCALEENABLE, "PointScaleEnable", B, nullptr},
    {D3DRS_POINTSCALE_A, "PointScaleA", F, nullptr},
    {D3DRS_POINTSCALE_B, "PointScaleB", F, nullptr},
    {D3DRS_POINTSCALE_C, "PointScaleC", F, nullptr},
    {D3DRS_MULTISAMPLEANTIALIAS, "MultisampleAntialias", B, nullptr},
    // So spelled in the dump's files.
    {D3DRS_MULTISAMPLEMASK, "MustisampleMask", X, nullptr},
    {D3DRS_PATCHEDGESTYLE, "PatchEdgeStyle", N, &kPatchEdge},
    {D3DRS_DEBUGMONITORTOKEN, "DebugMonitorToken", B, nullptr},
    {D3DRS_POINTSIZE_MAX, "PointSizeMax", F, nullptr},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, "IndexedVertexBlendEnable", B, nullptr},
    {D3DRS_COLORWRITEENABLE, "ColorWriteEnable", B, nullptr},
    {D3DRS_TWEENFACTOR, "TweenFactor", F, nullptr},
    {D3DRS_BLENDOP, "BlendOp", N, &kBlendOp},
};
// Adding or removing a row without changing kDumpedRenderStateCount stops the build here.
static_assert(sizeof(kRenderStates) / sizeof(kRenderStates[0]) == kDumpedRenderStateCount,
              "the dump writes 69 render states");

// The same row rules as the render states, written once per texture stage, in this order.
// GetDumpedTextureStageState indexes it.
const SStateWords kTextureStageStates[] = {
    {D3DTSS_COLOROP, "ColorOp", N, &kTextureOp},
    {D3DTSS_COLORARG1, "ColorArg1", N, &kTextureArg},
    {D3DTSS_COLORARG2, "ColorArg2", N, &kTextureArg},
    {D3DTSS_ALPHAOP, "AlphaOp", N, &kTextureOp},
    {D3DTSS_ALPHAARG1, "AlphaArg1", N, &kTextureArg},
    {D3DTSS_ALPHAARG2, "AlphaArg2", N, &kTextureArg},
    {D3DTSS_BUMPENVMAT00, "BumpenvMat00", F, nullptr},
    {D3DTSS_BUMPENVMAT01, "BumpenvMat01", F, nullptr},
    {D3DTSS_BUMPENVMAT10, "BumpenvMat10", F, nullptr},
    {D3DTSS_BUMPENVMAT11, "BumpenvMat11", F, nullptr},
    {D3DTSS_TEXCOORDINDEX, "TexcoordIndex", X, nullptr},
    {D3DTSS_BUMPENVLSCALE, "BumpenvScale", F, nullptr},
    {D3DTSS_BUMPENVLOFFSET, "BumpenvLoffSet", F, nullptr},
    {D3DTSS_TEXTURETRANSFORMFLAGS, "TextureTransformFlags", N, &kTransformFlags},
    {D3DTSS_COLORARG0, "ColorArg0", N, &kTextureArg},
    {D3DTSS_ALPHAARG0, "AlphaArg0", N, &kTextureArg},
    {D3DTSS_RESULTARG, "ResultArg", N, &kTextureArg},
};
static_assert(sizeof(kTextureStageStates) / sizeof(kTextureStageStates[0]) == kDumpedTextureStageStateCount,
              "the dump writes 17 texture-stage states a stage");

// These rows are reached here only through name and value lookups, so their order is not tied to a
// dump count.
const SStateWords kSamplerStates[] = {
    {D3DSAMP_ADDRESSU, "AddressU", N, &kAddress},
    {D3DSAMP_ADDRESSV, "AddressV", N, &kAddress},
    {D3DSAMP_ADDRESSW, "AddressW", N, &kAddress},
    {D3DSAMP_BORDERCOLOR, "BorderColor", X, nullptr},
    {D3DSAMP_MAGFILTER, "MagFilter", N, &kFilter},
    {D3DSAMP_MINFILTER, "MinFilter", N, &kFilter},
    {D3DSAMP_MIPFILTER, "MipFilter", N, &kFilter},
    {D3DSAMP_MIPMAPLODBIAS, "MipMapLodBias", F, nullptr},
    {D3DSAMP_MAXMIPLEVEL, "MaxMipLevel", X, nullptr},
    {D3DSAMP_MAXANISOTROPY, "MaxAnisotropy", X, nullptr},
};

// Transforms have names but no value format, so they keep their own smaller row type.
struct STransformName
{
    D3DTRANSFORMSTATETYPE type;
    const char* name;
};
// World1 to World3 are matched by exact value, as D3DTS_WORLDMATRIX(3) gives in the test. A type
// not listed here falls through to "Undefined".
const STransformName kTransformNames[] = {
    {D3DTS_VIEW, "View"},         {D3DTS_PROJECTION, "Projection"}, {D3DTS_TEXTURE0, "Texture0"},
    {D3DTS_TEXTURE1, "Texture1"}, {D3DTS_TEXTURE2, "Texture2"},     {D3DTS_TEXTURE3, "Texture3"},
    {D3DTS_TEXTURE4, "Texture4"}, {D3DTS_TEXTURE5, "Texture5"},     {D3DTS_TEXTURE6, "Texture6"},
    {D3DTS_TEXTURE7, "Texture7"}, {D3DTS_WORLD, "World"},           {D3DTS_WORLD1, "World1"},
    {D3DTS_WORLD2, "World2"},     {D3DTS_WORLD3, "World3"},
};

// Linear scan that returns the first row whose state matches, or nullptr when none does. The
// array-reference template lets the range-for know the table's length.
template <size_t Count>
const SStateWords* FindState(const SStateWords (&table)[Count], DWORD state)
{
    for (const SStateWords& words : table)
        if (words.state == state)
            return &words;
    return nullptr;
}

// The state's number is written in decimal. For example, sampler state 11 gives "Undefined: 11".
std::string Undefined(DWORD number)
{
    return FormatTemp("Undefined: %u", unsigned(number));
}

// Float-format states carry a float's bits in a DWORD. memcpy moves those bits unchanged into a
// float, so the bits of 64.0f print as "64.000000".
float BitsToFloat(DWORD bits)
{
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// Bool writes any non-zero value as "True". Hex writes eight lowercase digits, so 0x7F gives
// "0x0000007f". Float uses "%f" with six decimals. Named falls out of the switch to the table
// scan.
std::string ValueText(const SStateWords& words, DWORD value)
{
    switch (words.format)
    {
    case EValueFormat::Bool:
        return value != 0 ? "True" : "False";
    case EValueFormat::Hex:
        return FormatTemp("0x%08x", unsigned(value));
    case EValueFormat::Float:
        return FormatTemp("%f", BitsToFloat(value));
    case EValueFormat::Named:
        break;
    }
    // A Named value missing from its table returns empty text. The caller can therefore tell a
    // known state with an unnamed value ("") from an unknown state ("Undefined: n").
    for (size_t i = 0; i < words.names->count; ++i)
        if (words.names->entries[i].value == value)
            return words.names->entries[i].text;
    return std::string();
}

// An unknown state gives "Undefined: n" rather than an empty name.
template <size_t Count>
std::string NameOf(const SStateWords (&table)[Count], DWORD state)
{
    const SStateWords* words = FindState(table, state);
    return words ? words->name : Undefined(state);
}

// For an unknown state the value text is "Undefined: n" whatever the value is. The test checks
// this with scissor test enable, state 174, and value 1.
template <size_t Count>
std::string ValueTextOf(const SStateWords (&table)[Count], DWORD state, DWORD value)
{
    const SStateWords* words = FindState(table, state);
    return words ? ValueText(*words, value) : Undefined(state);
}
}  // namespace

// Expects index below kDumpedRenderStateCount, since the index goes straight into the row array.
D3DRENDERSTATETYPE GetDumpedRenderState(size_t index)
{
    return D3DRENDERSTATETYPE(kRenderStates[index].state);
}

// Expects index below kDumpedTextureStageStateCount, for the same reason.
D3DTEXTURESTAGESTATETYPE GetDumpedTextureStageState(size_t index)
{
    return D3DTEXTURESTAGESTATETYPE(kTextureStageStates[index].state);
}

std::string GetRenderStateName(D3DRENDERSTATETYPE state)
{
    return NameOf(kRenderStates, state);
}

std::string GetRenderStateValueText(D3DRENDERSTATETYPE state, DWORD value)
{
    return ValueTextOf(kRenderStates, state, value);
}

// Reads the device's current value and formats it through the render-state table. value is zeroed
// first, so if the device writes nothing the text is for 0.
std::string GetRenderStateText(IDirect3DDevice9* pDevice, D3DRENDERSTATETYPE state)
{
    DWORD value = 0;
    pDevice->GetRenderState(state, &value);
    return GetRenderStateValueText(state, value);
}

std::string GetTextureStageStateName(D3DTEXTURESTAGESTATETYPE type)
{
    return NameOf(kTextureStageStates, type);
}

std::string GetTextureStageStateValueText(D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    return ValueTextOf(kTextureStageStates, type, value);
}

// stage selects the texture stage. The raw DWORD is returned without any formatting.
DWORD GetTextureStageStateDword(IDirect3DDevice9* pDevice, DWORD stage, D3DTEXTURESTAGESTATETYPE type)
{
    DWORD value = 0;
    pDevice->GetTextureStageState(stage, type, &value);
    return value;
}

// For float-valued stage states such as the bump matrix entries, it reinterprets the stored bits
// as a float.
float GetTextureStageStateFloat(IDirect3DDevice9* pDevice, DWORD stage, D3DTEXTURESTAGESTATETYPE type)
{
    return BitsToFloat(GetTextureStageStateDword(pDevice, stage, type));
}

// Reads the value once and formats it with the same rules as GetTextureStageStateValueText.
std::string GetTextureStageStateText(IDirect3DDevice9* pDevice, DWORD stage, D3DTEXTURESTAGESTATETYPE type)
{
    return GetTextureStageStateValueText(type, GetTextureStageStateDword(pDevice, stage, type));
}

std::string GetSamplerStateName(D3DSAMPLERSTATETYPE state)
{
    return NameOf(kSamplerStates, state);
}

std::string GetSamplerStateValueText(D3DSAMPLERSTATETYPE state, DWORD value)
{
    return ValueTextOf(kSamplerStates, state, value);
}

// Unlike the other name lookups, an unknown transform gets "Undefined" with no number. For
// example, type 4 gives "Undefined".
std::string GetTransformStateName(D3DTRANSFORMSTATETYPE type)
{
    for (const STransformName& entry : kTransformNames)
        if (entry.type == type)
            return entry.name;
    return "Undefined";
}

// Writes four lines, one per row. Columns are separated by ", " and the fourth column ends with a
// newline. The test's matrix of 0 to 15 gives "0.000000, 1.000000, 2.000000, 3.000000" as its
// first line.
std::string MatrixToString(const D3DMATRIX& matrix)
{
    std::string text;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            text += FormatTemp(column < 3 ? "%f, " : "%f\n", matrix.m[row][column]);
    return text;
}
