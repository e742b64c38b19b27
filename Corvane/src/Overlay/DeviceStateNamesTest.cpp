// The words of the device state dump for states and values, including the values the tables lack.
#include "Engine/Overlay/DeviceStateNames.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The inverse of BitsToFloat. Float-format cases pass the bits a device would hold, and the
// expected text is what "%f" prints for that float.
DWORD FloatBits(float value)
{
    DWORD bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// A state, one of its values, and the words for both.
struct SWordsCase
{
    DWORD state;
    DWORD value;
    const char* name;
    // Empty text marks a value the state's name table lacks. "Undefined: n" marks a state the
    // table itself lacks, in both the name and the value text.
    const char* text;
};
}  // namespace

// Covers each value format. It also covers a named state whose value is missing (BLENDFACTOR,
// giving ""), the dump spelling "MustisampleMask", and two unknown states, 174 and 3, whose name
// and value both become "Undefined: n".
TEST(DeviceStateNames, RenderStatesAndTheirValues)
{
    const SWordsCase cases[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE, "ZEnable", "True"},
        {D3DRS_ZENABLE, D3DZB_FALSE, "ZEnable", "False"},
        {D3DRS_CULLMODE, D3DCULL_CCW, "CullMode", "Back"},
        {D3DRS_FOGSTART, FloatBits(0.0f), "FogStart", "0.000000"},
        {D3DRS_POINTSIZE_MAX, FloatBits(64.0f), "PointSizeMax", "64.000000"},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF, "TextureFactor", "0xffffffff"},
        {D3DRS_ALPHAREF, 0x7F, "AlphaRef", "0x0000007f"},
        {D3DRS_SRCBLEND, D3DBLEND_INVSRCALPHA, "SrcBlend", "InvSrcAlpha"},
        {D3DRS_SRCBLEND, D3DBLEND_BLENDFACTOR, "SrcBlend", ""},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL, "ZFunc", "LessEqual"},
        {D3DRS_FOGTABLEMODE, D3DFOG_LINEAR, "FogTableMode", "Linear"},
        {D3DRS_STENCILPASS, D3DSTENCILOP_INCRSAT, "StencilPass", "IncrSat"},
        {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR2, "AmbientMaterialSource", "Specular"},
        {D3DRS_VERTEXBLEND, D3DVBF_0WEIGHTS, "VertexBlend", "0Weights"},
        {D3DRS_PATCHEDGESTYLE, D3DPATCHEDGE_CONTINUOUS, "PatchEdgeStyle", "Continuous"},
        {D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT, "BlendOp", "RevSubtract"},
        {D3DRS_MULTISAMPLEMASK, 1, "MustisampleMask", "0x00000001"},
        {D3DRS_DEPTHBIAS, 0, "DepthBias", "0x00000000"},
        {D3DRS_SCISSORTESTENABLE, 1, "Undefined: 174", "Undefined: 174"},
        {3, 1, "Undefined: 3", "Undefined: 3"},
    };
    // The state and value are streamed into the failure message, so a failing row of the table can
    // be identified.
    for (const auto& c : cases)
    {
        const D3DRENDERSTATETYPE state = D3DRENDERSTATETYPE(c.state);
        EXPECT_EQ(c.name, GetRenderStateName(state)) << c.state;
        EXPECT_EQ(c.text, GetRenderStateValueText(state, c.value)) << c.state << " " << c.value;
    }
}

// Pins the dump's order at both ends and around DepthBias. ASSERT stops the test if the count
// changes, so the index checks never run against a table of a different length.
TEST(DeviceStateNames, DepthBiasStandsBetweenFogDensityAndRangeFogEnable)
{
    ASSERT_EQ(69u, kDumpedRenderStateCount);
    EXPECT_EQ(D3DRS_ZENABLE, GetDumpedRenderState(0));
    EXPECT_EQ(D3DRS_FOGDENSITY, GetDumpedRenderState(20));
    EXPECT_EQ(D3DRS_DEPTHBIAS, GetDumpedRenderState(21));
    EXPECT_EQ(D3DRS_RANGEFOGENABLE, GetDumpedRenderState(22));
    EXPECT_EQ(D3DRS_BLENDOP, GetDumpedRenderState(68));
}

// Texture|Complement has no name, because the whole value is looked up. TexcoordIndex is Hex, so a
// flag combined with index 1 prints as raw bits. Count3 with Projected has no name, and
// D3DTSS_CONSTANT (32) is not in the table.
TEST(DeviceStateNames, TextureStageStatesAndTheirValues)
{
    const SWordsCase cases[] = {
        {D3DTSS_COLOROP, D3DTOP_MODULATE, "ColorOp", "Modulate"},
        {D3DTSS_ALPHAOP, D3DTOP_MODULATEINVCOLOR_ADDALPHA, "AlphaOp", "ModulateInvColor_AddAlpha"},
        {D3DTSS_COLORARG1, D3DTA_TEXTURE, "ColorArg1", "Texture"},
        {D3DTSS_COLORARG2, D3DTA_TEXTURE | D3DTA_COMPLEMENT, "ColorArg2", ""},
        {D3DTSS_RESULTARG, D3DTA_TEMP, "ResultArg", "Temp"},
        {D3DTSS_BUMPENVMAT01, FloatBits(0.5f), "BumpenvMat01", "0.500000"},
        {D3DTSS_BUMPENVLSCALE, FloatBits(2.0f), "BumpenvScale", "2.000000"},
        {D3DTSS_BUMPENVLOFFSET, FloatBits(0.0f), "BumpenvLoffSet", "0.000000"},
        {D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL | 1, "TexcoordIndex", "0x00010001"},
        {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_PROJECTED, "TextureTransformFlags", "Projected"},
        {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED, "TextureTransformFlags", ""},
        {D3DTSS_CONSTANT, 0, "Undefined: 32", "Undefined: 32"},
    };
    for (const auto& c : cases)
    {
        const D3DTEXTURESTAGESTATETYPE type = D3DTEXTURESTAGESTATETYPE(c.state);
        EXPECT_EQ(c.name, GetTextureStageStateName(type)) << c.state;
        EXPECT_EQ(c.text, GetTextureStageStateValueText(type, c.value)) << c.state << " " << c.value;
    }
}

// GaussianQuad is missing from the filter names, so it gives "". SRGBTEXTURE (11) is not a listed
// sampler state. D3DTS_WORLDMATRIX(3) lands on World3's entry, and transform 4 is unlisted.
TEST(DeviceStateNames, SamplerStatesTransformsAndMatrices)
{
    EXPECT_EQ("AddressV", GetSamplerStateName(D3DSAMP_ADDRESSV));
    EXPECT_EQ("MirrorOnce", GetSamplerStateValueText(D3DSAMP_ADDRESSW, D3DTADDRESS_MIRRORONCE));
    EXPECT_EQ("Anisotropic", GetSamplerStateValueText(D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC));
    EXPECT_EQ("", GetSamplerStateValueText(D3DSAMP_MIPFILTER, D3DTEXF_GAUSSIANQUAD));
    EXPECT_EQ("-1.500000", GetSamplerStateValueText(D3DSAMP_MIPMAPLODBIAS, FloatBits(-1.5f)));
    EXPECT_EQ("0x00000010", GetSamplerStateValueText(D3DSAMP_MAXANISOTROPY, 16));
    EXPECT_EQ("Undefined: 11", GetSamplerStateName(D3DSAMP_SRGBTEXTURE));
    EXPECT_EQ("Undefined: 11", GetSamplerStateValueText(D3DSAMP_SRGBTEXTURE, 1));

    EXPECT_EQ("View", GetTransformStateName(D3DTS_VIEW));
    EXPECT_EQ("Texture7", GetTransformStateName(D3DTS_TEXTURE7));
    EXPECT_EQ("World3", GetTransformStateName(D3DTS_WORLDMATRIX(3)));
    EXPECT_EQ("Undefined", GetTransformStateName(D3DTRANSFORMSTATETYPE(4)));

    // Element i goes to row i / 4, column i % 4, so the expected text lists 0 to 15 row by row.
    D3DMATRIX matrix = {};
    for (int i = 0; i < 16; ++i)
        matrix.m[i / 4][i % 4] = float(i);
    EXPECT_EQ("0.000000, 1.000000, 2.000000, 3.000000\n4.000000, 5.000000, 6.000000, 7.000000\n"
              "8.000000, 9.000000, 10.000000, 11.000000\n12.000000, 13.000000, 14.000000, 15.000000\n",
              MatrixToString(matrix));
}
