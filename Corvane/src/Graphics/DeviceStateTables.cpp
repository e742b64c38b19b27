/*
 * Tables of Direct3D 9 render, texture stage and sampler states. Each row pairs a state with a
 * name, the value the tables give as its default, a range kind and two bounds. Managed rows carry
 * a name and, for Bool and Enum kinds, bounds; the Other tables list states with no name and
 * bounds of 0, 0. The device manager tests expect a reset to leave its cache at these defaults,
 * for example CullMode CCW and ZFunc LESSEQUAL. The two Find functions scan only the managed
 * tables to map a state number to its name.
 */
#include "DeviceStateTables.h"

namespace
{
// Float-valued states are stored as the float's bit pattern in a DWORD, because Direct3D 9 takes
// them that way through SetRenderState.
constexpr DWORD kOne = 0x3F800000u;         // 1.0f
constexpr DWORD kSixtyFour = 0x42800000u;   // 64.0f

// One-letter aliases for the range kinds keep each row on one line.
constexpr EStateRange B = EStateRange::Bool;
constexpr EStateRange E = EStateRange::Enum;
// Every X row has bounds of 0, 0, and its value is a whole bit mask or colour.
constexpr EStateRange X = EStateRange::Bits;
// F rows hold float bits as their default and have bounds of 0, 0.
constexpr EStateRange F = EStateRange::Float01;
}

// The explicit count must match the rows: one row too many fails to compile, and a count above the
// rows adds zero-filled rows with a null name. Bool rows use 0 to 1. Enum rows give a low and high
// value, for example ZFunc's 1 to 8, which spans D3DCMP_NEVER to D3DCMP_ALWAYS.
const SRenderStateInfo g_ManagedRenderStates[69] = {
    {D3DRS_ZENABLE, "ZEnable", D3DZB_TRUE, E, 0, 2},
    {D3DRS_FILLMODE, "FillMode", D3DFILL_SOLID, E, 1, 3},
    {D3DRS_SHADEMODE, "ShadeMode", D3DSHADE_GOURAUD, E, 1, 3},
    {D3DRS_ZWRITEENABLE, "ZWriteEnable", TRUE, B, 0, 1},
    {D3DRS_ALPHATESTENABLE, "AlphaTestEnable", FALSE, B, 0, 1},
    {D3DRS_LASTPIXEL, "LastPixel", TRUE, B, 0, 1},
    {D3DRS_SRCBLEND, "SrcBlend", D3DBLEND_ONE, E, 1, 15},
    {D3DRS_DESTBLEND, "DestBlend", D3DBLEND_ZERO, E, 1, 15},
    {D3DRS_CULLMODE, "CullMode", D3DCULL_CCW, E, 1, 3},
    {D3DRS_ZFUNC, "ZFunc", D3DCMP_LESSEQUAL, E, 1, 8},
    {D3DRS_ALPHAREF, "AlphaRef", 0, E, 0, 255},
    {D3DRS_ALPHAFUNC, "AlphaFunc", D3DCMP_ALWAYS, E, 1, 8},
    {D3DRS_DITHERENABLE, "DitherEnable", FALSE, B, 0, 1},
    {D3DRS_ALPHABLENDENABLE, "AlphaBlendEnable", FALSE, B, 0, 1},
    {D3DRS_FOGENABLE, "FogEnable", FALSE, B, 0, 1},
    {D3DRS_SPECULARENABLE, "SpecularEnable", FALSE, B, 0, 1},
    {D3DRS_FOGCOLOR, "FogColor", 0, X, 0, 0},
    {D3DRS_FOGTABLEMODE, "FogTableMode", D3DFOG_NONE, E, 0, 3},
    {D3DRS_FOGSTART, "FogStart", 0, F, 0, 0},
    {D3DRS_FOGEND, "FogEnd", kOne, F, 0, 0},
    {D3DRS_FOGDENSITY, "FogDensity", kOne, F, 0, 0},
    {D3DRS_RANGEFOGENABLE, "RangeFogEnable", FALSE, B, 0, 1},
    {D3DRS_STENCILENABLE, "StencilEnable", FALSE, B, 0, 1},
    {D3DRS_STENCILFAIL, "StencilFail", D3DSTENCILOP_KEEP, E, 1, 8},
    {D3DRS_STENCILZFAIL, "StencilZFail", D3DSTENCILOP_KEEP, E, 1, 8},
    {D3DRS_STENCILPASS, "StencilPass", D3DSTENCILOP_KEEP, E, 1, 8},
    {D3DRS_STENCILFUNC, "StencilFunc", D3DCMP_ALWAYS, E, 1, 8},
    {D3DRS_STENCILREF, "StencilRef", 0, E, 0, 255},
    {D3DRS_STENCILMASK, "StencilMask", 0xFFFFFFFFu, X, 0, 0},
    {D3DRS_STENCILWRITEMASK, "StencilWriteMask", 0xFFFFFFFFu, X, 0, 0},
    {D3DRS_TEXTUREFACTOR, "TextureFactor", 0xFFFFFFFFu, X, 0, 0},
    {D3DRS_WRAP0, "Wrap0", 0, E, 0, 15},
    {D3DRS_WRAP1, "Wrap1", 0, E, 0, 15},
    {D3DRS_WRAP2, "Wrap2", 0, E, 0, 15},
    {D3DRS_WRAP3, "Wrap3", 0, E, 0, 15},
    {D3DRS_WRAP4, "Wrap4", 0, E, 0, 15},
    {D3DRS_WRAP5, "Wrap5", 0, E, 0, 15},
    {D3DRS_WRAP6, "Wrap6", 0, E, 0, 15},
    {D3DRS_WRAP7, "Wrap7", 0, E, 0, 15},
    {D3DRS_CLIPPING, "Clipping", TRUE, B, 0, 1},
    {D3DRS_LIGHTING, "Lighting", TRUE, B, 0, 1},
    {D3DRS_AMBIENT, "Ambient", 0, X, 0, 0},
    {D3DRS_FOGVERTEXMODE, "FogVertexMode", D3DFOG_NONE, E, 0, 3},
    {D3DRS_COLORVERTEX, "ColorVertex", TRUE, B, 0, 1},
    {D3DRS_LOCALVIEWER, "LocalViewer", TRUE, B, 0, 1},
    {D3DRS_NORMALIZENORMALS, "NormalizeNormals", FALSE, B, 0, 1},
    {D3DRS_DIFFUSEMATERIALSOURCE, "DiffuseMaterialSource", D3DMCS_COLOR1, E, 0, 2},
    {D3DRS_SPECULARMATERIALSOURCE, "SpecularMaterialSource", D3DMCS_COLOR2, E, 0, 2},
    {D3DRS_AMBIENTMATERIALSOURCE, "AmbientMaterialSource", D3DMCS_MATERIAL, E, 0, 2},
    {D3DRS_EMISSIVEMATERIALSOURCE, "EmissiveMaterialSource", D3DMCS_MATERIAL, E, 0, 2},
    {D3DRS_VERTEXBLEND, "VertexBlend", D3DVBF_DISABLE, E, 0, 3},
    {D3DRS_CLIPPLANEENABLE, "ClipPlaneEnable", 0, E, 0, 63},
    {D3DRS_POINTSIZE, "PointSize", kOne, F, 0, 0},
    {D3DRS_POINTSIZE_MIN, "PointSizeMin", kOne, F, 0, 0},
    {D3DRS_POINTSCALE_A, "PointScaleA", kOne, F, 0, 0},
    {D3DRS_POINTSPRITEENABLE, "PointSpriteEnable", FALSE, B, 0, 1},
    {D3DRS_POINTSCALEENABLE, "PointScaleEnable", FALSE, B, 0, 1},
    {D3DRS_POINTSCALE_B, "PointScaleB", 0, F, 0, 0},
    {D3DRS_POINTSCALE_C, "PointScaleC", 0, F, 0, 0},
    {D3DRS_MULTISAMPLEANTIALIAS, "MultiSampleAntialias", TRUE, B, 0, 1},
    {D3DRS_MULTISAMPLEMASK, "MultiSampleMask", 0xFFFFFFFFu, X, 0, 0},
    {D3DRS_PATCHEDGESTYLE, "PatchEdgeStyle", D3DPATCHEDGE_DISCRETE, E, 0, 1},
    {D3DRS_DEBUGMONITORTOKEN, "DebugMonitorToken", 0xBAADCAFEu, E, 0, 1},
    {D3DRS_POINTSIZE_MAX, "PointSizeMax", kSixtyFour, F, 0, 0},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, "IndexedVertexBlendEnable", FALSE, B, 0, 1},
    {D3DRS_COLORWRITEENABLE, "ColorWriteEnable", 0xF, E, 0, 15},
    {D3DRS_TWEENFACTOR, "TweenFactor", 0, F, 0, 0},
    {D3DRS_BLENDOP, "BlendOp", D3DBLENDOP_ADD, E, 1, 5},
    {D3DRS_DEPTHBIAS, "DepthBias", 0, E, 0, 16},
};

// Rows here have no name, so FindRenderStateName returns null for them, and every bound is 0, 0;
// only the state, default and range kind carry data.
const SRenderStateInfo g_OtherRenderStates[34] = {
    {D3DRS_POSITIONDEGREE, nullptr, D3DDEGREE_CUBIC, E, 0, 0},
    {D3DRS_NORMALDEGREE, nullptr, D3DDEGREE_LINEAR, E, 0, 0},
    {D3DRS_SCISSORTESTENABLE, nullptr, FALSE, B, 0, 0},
    {D3DRS_SLOPESCALEDEPTHBIAS, nullptr, 0, F, 0, 0},
    {D3DRS_ANTIALIASEDLINEENABLE, nullptr, FALSE, B, 0, 0},
    {D3DRS_MINTESSELLATIONLEVEL, nullptr, kOne, F, 0, 0},
    {D3DRS_MAXTESSELLATIONLEVEL, nullptr, kOne, F, 0, 0},
    {D3DRS_ADAPTIVETESS_X, nullptr, 0, F, 0, 0},
    {D3DRS_ADAPTIVETESS_Y, nullptr, 0, F, 0, 0},
    {D3DRS_ADAPTIVETESS_Z, nullptr, kOne, F, 0, 0},
    {D3DRS_ADAPTIVETESS_W, nullptr, 0, F, 0, 0},
    {D3DRS_ENABLEADAPTIVETESSELLATION, nullptr, FALSE, B, 0, 0},
    {D3DRS_TWOSIDEDSTENCILMODE, nullptr, FALSE, B, 0, 0},
    {D3DRS_CCW_STENCILFAIL, nullptr, D3DSTENCILOP_KEEP, E, 0, 0},
    {D3DRS_CCW_STENCILZFAIL, nullptr, D3DSTENCILOP_KEEP, E, 0, 0},
    {D3DRS_CCW_STENCILPASS, nullptr, D3DSTENCILOP_KEEP, E, 0, 0},
    {D3DRS_CCW_STENCILFUNC, nullptr, D3DCMP_ALWAYS, E, 0, 0},
    {D3DRS_COLORWRITEENABLE1, nullptr, 0xF, E, 0, 0},
    {D3DRS_COLORWRITEENABLE2, nullptr, 0xF, E, 0, 0},
    {D3DRS_COLORWRITEENABLE3, nullptr, 0xF, E, 0, 0},
    {D3DRS_BLENDFACTOR, nullptr, 0xFFFFFFFFu, X, 0, 0},
    {D3DRS_SRGBWRITEENABLE, nullptr, FALSE, B, 0, 0},
    {D3DRS_WRAP8, nullptr, 0, E, 0, 0},
    {D3DRS_WRAP9, nullptr, 0, E, 0, 0},
    {D3DRS_WRAP10, nullptr, 0, E, 0, 0},
    {D3DRS_WRAP11, nullptr, 0, E, 0, 0},
    {D3DRS_WRAP12, nullptr, 0, E, 0, 0},
    {D3DRS_WRAP13, nullptr, 0, E, 0, 0},
    {D3DRS_WRAP14, nullptr, 0, E, 0, 0},
    {D3DRS_WRAP15, nullptr, 0, E, 0, 0},
    {D3DRS_SEPARATEALPHABLENDENABLE, nullptr, FALSE, B, 0, 0},
    {D3DRS_SRCBLENDALPHA, nullptr, D3DBLEND_ONE, E, 0, 0},
    {D3DRS_DESTBLENDALPHA, nullptr, D3DBLEND_ZERO, E, 0, 0},
    {D3DRS_BLENDOPALPHA, nullptr, D3DBLENDOP_ADD, E, 0, 0},
};

// There are two default columns: the first for stage 0 and the second for the other stages.
// Direct3D 9 starts stage 0 with COLOROP MODULATE and ALPHAOP SELECTARG1, while later stages start
// at DISABLE. TexCoordIndex of stage n defaults to n, so its later-stage value is kStageNumber
// rather than a fixed number.
const STextureStageStateInfo g_ManagedTextureStageStates[17] = {
    {D3DTSS_COLOROP, "ColorOp", D3DTOP_MODULATE, D3DTOP_DISABLE, E, 1, 24},
    {D3DTSS_COLORARG1, "ColorArg1", D3DTA_TEXTURE, D3DTA_TEXTURE, E, 0, 4},
    {D3DTSS_COLORARG2, "ColorArg2", D3DTA_CURRENT, D3DTA_CURRENT, E, 0, 4},
    {D3DTSS_ALPHAOP, "AlphaOp", D3DTOP_SELECTARG1, D3DTOP_DISABLE, E, 1, 24},
    {D3DTSS_ALPHAARG1, "AlphaArg1", D3DTA_TEXTURE, D3DTA_TEXTURE, E, 0, 4},
    {D3DTSS_ALPHAARG2, "AlphaArg2", D3DTA_CURRENT, D3DTA_CURRENT, E, 0, 4},
    {D3DTSS_BUMPENVMAT00, "BumpEnvMat00", 0, 0, F, 0, 0},
    {D3DTSS_BUMPENVMAT01, "BumpEnvMat01", 0, 0, F, 0, 0},
    {D3DTSS_BUMPENVMAT10, "BumpEnvMat10", 0, 0, F, 0, 0},
    {D3DTSS_BUMPENVMAT11, "BumpEnvMat11", 0, 0, F, 0, 0},
    {D3DTSS_TEXCOORDINDEX, "TexCoordIndex", 0, kStageNumber, E, 0, 7},
    {D3DTSS_BUMPENVLSCALE, "BumpEnvLScale", 0, 0, F, 0, 0},
    {D3DTSS_BUMPENVLOFFSET, "BumpEnvLOffset", 0, 0, F, 0, 0},
    {D3DTSS_TEXTURETRANSFORMFLAGS, "TextureTransformFlags", D3DTTFF_DISABLE, D3DTTFF_DISABLE, E, 0, 4},
    {D3DTSS_COLORARG0, "ColorArg0", D3DTA_CURRENT, D3DTA_CURRENT, E, 0, 4},
    {D3DTSS_ALPHAARG0, "AlphaArg0", D3DTA_CURRENT, D3DTA_CURRENT, E, 0, 4},
    {D3DTSS_RESULTARG, "ResultArg", D3DTA_CURRENT, D3DTA_CURRENT, E, 0, 4},
};

// D3DTSS_CONSTANT has no name, so FindTextureStageStateName returns null for it.
const STextureStageStateInfo g_OtherTextureStageStates[1] = {
    {D3DTSS_CONSTANT, nullptr, 0, 0, X, 0, 0},
};

// Sampler rows hold only the state and its default, which follow Direct3D 9: wrap addressing,
// point filtering, no mip filter and an anisotropy of 1.
const SSamplerStateInfo g_SamplerStates[13] = {
    {D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP},
    {D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP},
    {D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP},
    {D3DSAMP_BORDERCOLOR, 0},
    {D3DSAMP_MAGFILTER, D3DTEXF_POINT},
    {D3DSAMP_MINFILTER, D3DTEXF_POINT},
    {D3DSAMP_MIPFILTER, D3DTEXF_NONE},
    {D3DSAMP_MIPMAPLODBIAS, 0},
    {D3DSAMP_MAXMIPLEVEL, 0},
    {D3DSAMP_MAXANISOTROPY, 1},
    {D3DSAMP_SRGBTEXTURE, 0},
    {D3DSAMP_ELEMENTINDEX, 0},
    {D3DSAMP_DMAPOFFSET, 0},
};

// Linear scan of the 69 managed rows. A state found only in g_OtherRenderStates, or not listed at
// all, gives null, so callers must handle null.
const char* FindRenderStateName(DWORD state)
{
    for (const SRenderStateInfo& info : g_ManagedRenderStates)
        if (static_cast<DWORD>(info.eState) == state)
            return info.pName;
    return nullptr;
}

// The same scan over the 17 managed texture stage states; D3DTSS_CONSTANT and any unlisted type
// give null.
const char* FindTextureStageStateName(DWORD type)
{
    for (const STextureStageStateInfo& info : g_ManagedTextureStageStates)
        if (static_cast<DWORD>(info.eType) == type)
            return info.pName;
    return nullptr;
}
