// Effect variables: the typed-once rule, the array setters that clamp to ArraySize, the local
// variables of literals, and what Print writes to the log.
#include "Engine/Effects/EffectVariable.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Four distinct components, so a swapped or dropped field shows up in comparisons and in printed
// output.
const D3DXVECTOR4 kVector(1.0f, 2.0f, 3.0f, 4.0f);

// Fills the matrix row by row with first, first+1 and so on: CountingMatrix(16) holds 16 to 31, so
// printed rows reveal their order and which matrix they came from.
D3DXMATRIX CountingMatrix(float first)
{
    D3DXMATRIX matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m[i / 4][i % 4] = first + static_cast<float>(i);
    return matrix;
}

// A non-null pointer that is only stored and compared, never dereferenced, so no real texture is
// needed.
IDirect3DBaseTexture9* FakeTexture()
{
    return reinterpret_cast<IDirect3DBaseTexture9*>(0x1000);
}

bool IsIdentity(const D3DXMATRIX& matrix)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    return matrix == identity;
}
}  // namespace

// Checks the state before any setter runs: zero scalars, an identity matrix, null pointers, counts
// and array size of 0, and the names as passed in.
TEST(EffectVariable, NewVariableHoldsItsConstructionValues)
{
    const EffectVariable variable("WorldMatrix", "Water");
    EXPECT_EQ(TVUndefined, variable.GetType());
    EXPECT_EQ(0u, variable.GetDWORD());
    EXPECT_EQ(D3DXVECTOR4(0, 0, 0, 0), variable.GetVector());
    EXPECT_TRUE(IsIdentity(variable.GetMatrix()));
    EXPECT_EQ(nullptr, variable.GetTexture());
    EXPECT_EQ(nullptr, variable.GetMatrixArray());
    EXPECT_EQ(0u, variable.GetMatrixArrayCount());
    EXPECT_EQ(nullptr, variable.GetVectorArray());
    EXPECT_EQ(0u, variable.GetVectorArrayCount());
    EXPECT_EQ(0u, variable.GetArraySize());
    EXPECT_EQ("WorldMatrix", variable.GetName());
    EXPECT_EQ("Water", variable.GetEffectName());
}

// Each case runs its writes in order on a fresh variable and then checks the type, DWORD and
// vector. The values that remain show which writes were taken and which were dropped.
TEST(EffectVariable, TypedOnceWrites)
{
    using Write = std::function<void(EffectVariable&)>;
    const Write dword5 = [](EffectVariable& v) { v.SetDWORD(5); };
    const Write dword7 = [](EffectVariable& v) { v.SetDWORD(7); };
    const Write vector = [](EffectVariable& v) { v.SetVector(kVector); };
    const Write matrix = [](EffectVariable& v) { v.SetMatrix(CountingMatrix(1)); };
    const Write texture = [](EffectVariable& v) { v.SetTexture(FakeTexture()); };
    // Null arrays with count 0 switch the type without a log line, because 0 never exceeds the
    // array size.
    const Write matrices = [](EffectVariable& v) { v.SetMatrixArray(nullptr, 0); };
    const Write rows = [](EffectVariable& v) { v.SetVectorArray(nullptr, 0); };

    struct SCase
    {
        const char* pName;
        std::vector<Write> Writes;
        EffectVariableType eType;
        DWORD uDWORD;
        D3DXVECTOR4 Vector;
    };
    const D3DXVECTOR4 zero(0, 0, 0, 0);
    // In the array cases, an array setter overrides an earlier DWORD type, yet the DWORD stays 5
    // because nothing clears it. A later SetDWORD is then dropped, since the type is no longer
    // undefined.
    const SCase cases[] = {
        {"a DWORD on a new variable", {dword5}, TVDWORD, 5, zero},
        {"a vector after a DWORD changes nothing", {dword5, vector}, TVDWORD, 5, zero},
        {"a DWORD of the fixed type is taken", {dword5, vector, dword7}, TVDWORD, 7, zero},
        {"a vector on a new variable", {vector}, TVVector, 0, kVector},
        {"a DWORD after a vector changes nothing", {vector, dword5}, TVVector, 0, kVector},
        {"a matrix on a new variable", {matrix}, TVMatrix, 0, zero},
        {"a texture on a new variable", {texture}, TVTexture, 0, zero},
        {"a matrix array turns a DWORD variable", {dword5, matrices}, TVMatrixArray, 5, zero},
        {"a vector array turns a matrix array", {matrices, rows}, TVVectorArray, 0, zero},
        {"a DWORD after an array changes nothing", {rows, dword5}, TVVectorArray, 0, zero},
    };
    for (const SCase& c : cases)
    {
        EffectVariable variable("V", "E");
        for (const Write& write : c.Writes)
            write(variable);
        EXPECT_EQ(c.eType, variable.GetType()) << c.pName;
        EXPECT_EQ(c.uDWORD, variable.GetDWORD()) << c.pName;
        EXPECT_EQ(c.Vector, variable.GetVector()) << c.pName;
    }
}

// An array size of 4 against 10 rows stores a count of 4 and logs exactly one line naming both
// numbers, the effect and the variable.
TEST(EffectVariable, ArraysAreClampedToArraySizeWithALogLine)
{
    std::vector<D3DXVECTOR4> rows(10, kVector);
    std::vector<D3DXMATRIX> matrices(3, CountingMatrix(0));

    EffectVariable vectors("Lights", "Water");
    vectors.SetArraySize(4);
    {
        // Each capture is scoped to one setter call, so only that call's output is compared.
        const CLogCapture log;
        vectors.SetVectorArray(rows.data(), 10);
        EXPECT_EQ("Error: constant float4 vector array too big (10 > 4) [Water: Lights]\n", log.UnstampedText());
    }
    EXPECT_EQ(TVVectorArray, vectors.GetType());
    EXPECT_EQ(4u, vectors.GetVectorArrayCount());
    EXPECT_EQ(rows.data(), vectors.GetVectorArray()) << "the caller's storage is referenced, not copied";

    EffectVariable bones("Bones", "Fish");
    bones.SetArraySize(2);
    {
        const CLogCapture log;
        bones.SetMatrixArray(matrices.data(), 3);
        EXPECT_EQ("Error: constant float4x4 matrix array too big (3 > 2) [Fish: Bones]\n", log.UnstampedText());
    }
    EXPECT_EQ(2u, bones.GetMatrixArrayCount());
    {
        const CLogCapture log;
        // A count equal to the array size, 2 of 2, is not over it, so nothing is logged.
        bones.SetMatrixArray(matrices.data(), 2);
        EXPECT_EQ("", log.Text()) << "a count within ArraySize is not reported";
    }
}

// Assignment takes the source's names, type, array size and count, and the copy points at the same
// rows as the source.
TEST(EffectVariable, CopyTakesEveryFieldAndSharesArrayStorage)
{
    std::vector<D3DXVECTOR4> rows(3, kVector);
    EffectVariable source("Rows", "Water");
    source.SetArraySize(8);
    source.SetVectorArray(rows.data(), 3);

    EffectVariable copy("Other", "");
    // The target starts with other names, so a copy that skipped the names would fail the checks
    // below.
    copy = source;
    EXPECT_EQ("Rows", copy.GetName());
    EXPECT_EQ("Water", copy.GetEffectName());
    EXPECT_EQ(TVVectorArray, copy.GetType());
    EXPECT_EQ(8u, copy.GetArraySize());
    EXPECT_EQ(3u, copy.GetVectorArrayCount());
    EXPECT_EQ(rows.data(), copy.GetVectorArray());
}

// Only the Texture kind gets a type, TVTexture with a null texture; every other kind stays
// undefined. All of them have an empty effect name and an identity matrix.
TEST(EffectVariable, LocalVariablesAreNamedAfterTheirKind)
{
    struct SCase
    {
        LocalVariableKind eKind;
        const char* pName;
        EffectVariableType eType;
    };
    const SCase cases[] = {
        {LocalVariableKind::TextureStageState, "LocalTextureStageState", TVUndefined},
        {LocalVariableKind::SamplerState, "LocalSamplerState", TVUndefined},
        {LocalVariableKind::RenderState, "LocalRenderState", TVUndefined},
        {LocalVariableKind::Texture, "LocalTexture", TVTexture},
        {LocalVariableKind::PixelShaderConstant, "LocalPixelShaderConstant", TVUndefined},
        {LocalVariableKind::VertexShaderConstant, "LocalVertexShaderConstant", TVUndefined},
        {LocalVariableKind::Transformation, "LocalTransformationVariable", TVUndefined},
    };
    for (const SCase& c : cases)
    {
        const EffectVariablePtr variable = MakeLocalVariable(c.eKind);
        EXPECT_EQ(c.pName, variable->GetName());
        EXPECT_EQ("", variable->GetEffectName()) << c.pName;
        EXPECT_EQ(c.eType, variable->GetType()) << c.pName;
        EXPECT_EQ(nullptr, variable->GetTexture()) << c.pName;
        EXPECT_TRUE(IsIdentity(variable->GetMatrix())) << c.pName;
    }
}

TEST(EffectVariable, PrintWritesTheValueByType)
{
    // These are static so the non-capturing lambdas in the cases can use them, and the arrays
    // outlive the variables that point at them.
    static const D3DXMATRIX matrices[2] = {CountingMatrix(0), CountingMatrix(16)};
    static const D3DXVECTOR4 rows[2] = {D3DXVECTOR4(1, 2, 3, 4), D3DXVECTOR4(-1, 0.5f, 0, 0)};
    using Setup = std::function<void(EffectVariable&)>;
    struct SCase
    {
        Setup Prepare;
        const char* pExpected;
    };
    const SCase cases[] = {
        {[](EffectVariable&) {}, "TVUndefined:?;"},
        {[](EffectVariable& v) { v.SetDWORD(0xFFFFFFFF); }, "TVDWORD:-1"},
        {[](EffectVariable& v) { v.SetVector(kVector); }, "TVVector:(1.000000, 2.000000, 3.000000, 4.000000)"},
        {[](EffectVariable& v) { v.SetMatrix(CountingMatrix(0)); },
         "TVMatrix:(0.000000, 1.000000, 2.000000, 3.000000\n"
         "          4.000000, 5.000000, 6.000000, 7.000000\n"
         "          8.000000, 9.000000, 10.000000, 11.000000\n"
         "          12.000000, 13.000000, 14.000000, 15.000000)"},
        {[](EffectVariable& v) { v.SetTexture(FakeTexture()); }, "TVTexture:(-----)"},
        {[](EffectVariable& v) {
             // The array size is set first; without it, the count of 2 would be clamped to 0 and
             // nothing would print.
             v.SetArraySize(2);
             v.SetMatrixArray(matrices, 2);
         },
         "TVMatrixArray[0]:(0.000000, 1.000000, 2.000000, 3.000000\n"
         "                  4.000000, 5.000000, 6.000000, 7.000000\n"
         "                  8.000000, 9.000000, 10.000000, 11.000000\n"
         "                  12.000000, 13.000000, 14.000000, 15.000000)"
         "TVMatrixArray[1]:(16.000000, 17.000000, 18.000000, 19.000000\n"
         "                  20.000000, 21.000000, 22.000000, 23.000000\n"
         "                  24.000000, 25.000000, 26.000000, 27.000000\n"
         "                  28.000000, 29.000000, 30.000000, 31.000000)"},
        // Only the rows print, although the variable held matrices before.
        {[](EffectVariable& v) {
             v.SetArraySize(2);
             v.SetMatrixArray(matrices, 2);
             // The matrix pointer stays set, but Print follows the latest type, so only the two
             // rows appear.
             v.SetVectorArray(rows, 2);
         },
         "TVVectorArray[0]:(1.000000, 2.000000, 3.000000, 4.000000)"
         "TVVectorArray[1]:(-1.000000, 0.500000, 0.000000, 0.000000)"},
        {[](EffectVariable& v) { v.SetVectorArray(nullptr, 0); }, ""},
    };
    for (const SCase& c : cases)
    {
        EffectVariable variable("V", "E");
        c.Prepare(variable);
        // Print leaves its last line open, so each pass first ends the line the previous case left
        // open, outside the capture, and the captured text starts a fresh line.
        LogPrint(GlobalLog, "\n");
        const CLogCapture log;
        variable.Print();
        EXPECT_EQ(c.pExpected, log.UnstampedText());
    }
    // Closes the line that the last case's Print left open.
    LogPrint(GlobalLog, "\n");
}
