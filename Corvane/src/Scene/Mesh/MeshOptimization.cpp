// Face and vertex reordering of static meshes by the D3DX optimisers. Some platforms ship the
// optimisers as stubs that raise an exception instead of failing, and Wine prints an abort line on
// the console for such a call before any handler runs. So whether they work is asked once: an
// optimiser whose code is a platform stub is not called at all; the others run on a tiny mesh
// behind a vectored exception handler. Where they do not work, every mesh keeps the scene pack's
// order and one line says so.
#include "Scene/Mesh/MeshOptimization.h"

#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Utils/Log.h"

#include <windows.h>
#include <d3dx9mesh.h>
#include <dxerr9.h>

#include <algorithm>
#include <cstring>

namespace
{
bool g_bOptimizationEnabled = true;

// The guard's state: one probe at a time, on the main thread.
volatile LONG g_lGuardActive = 0;
volatile LONG g_lGuardFaulted = 0;
CONTEXT g_GuardResume;

LONG CALLBACK ResumeAfterException(EXCEPTION_POINTERS* info)
{
    if (!g_lGuardActive)
        return EXCEPTION_CONTINUE_SEARCH;
    g_lGuardActive = 0;
    g_lGuardFaulted = 1;
    *info->ContextRecord = g_GuardResume;
    return EXCEPTION_CONTINUE_EXECUTION;
}

bool IsPermutation(const std::vector<uint32_t>& remap, size_t count)
{
    if (remap.size() != count)
        return false;
    std::vector<bool> seen(count, false);
    for (const uint32_t value : remap)
    {
        if (value >= count || seen[value])
            return false;
        seen[value] = true;
    }
    return true;
}

constexpr char kOptimizerModule[] = "d3dx9_43.dll";
// A stub loads its name within its first few instructions (Wine's: sub, lea, lea, call).
constexpr size_t kStubScanBytes = 32;
constexpr size_t kRipRelativeLeaBytes = 7;

// A single triangle through both optimisers.
bool OptimizeTinyMesh()
{
    const uint16_t indices[3] = {0, 1, 2};
    DWORD faceRemap[1] = {};
    DWORD vertexRemap[3] = {};
    return SUCCEEDED(D3DXOptimizeFaces(indices, 1, 3, FALSE, faceRemap)) &&
           SUCCEEDED(D3DXOptimizeVertices(indices, 1, 3, FALSE, vertexRemap));
}
}  // namespace

bool LoadsOwnName(const uint8_t* entry, const char* name, const uint8_t* imageBegin, const uint8_t* imageEnd)
{
    const size_t nameBytes = std::strlen(name) + 1;
    for (size_t i = 0; i + kRipRelativeLeaBytes <= kStubScanBytes; ++i)
    {
        // lea r64, [rip + disp32]: a REX.W prefix, 8D, and a ModRM byte with mod 00 and r/m 101.
        if ((entry[i] & 0xF8) != 0x48 || entry[i + 1] != 0x8D || (entry[i + 2] & 0xC7) != 0x05)
            continue;
        int32_t displacement = 0;
        std::memcpy(&displacement, entry + i + 3, sizeof(displacement));
        const uint8_t* const target = entry + i + kRipRelativeLeaBytes + displacement;
        if (target >= imageBegin && target < imageEnd && size_t(imageEnd - target) >= nameBytes &&
            std::memcmp(target, name, nameBytes) == 0)
            return true;
    }
    return false;
}

bool IsPlatformStub(const char* module, const char* function)
{
    const HMODULE dll = GetModuleHandleA(module);
    const auto* const entry = dll ? reinterpret_cast<const uint8_t*>(GetProcAddress(dll, function)) : nullptr;
    if (!entry)
        return false;
    const auto* const image = reinterpret_cast<const uint8_t*>(dll);
    const auto* const dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* const nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    const uint8_t* const imageEnd = image + nt->OptionalHeader.SizeOfImage;
    if (entry < image || entry + kStubScanBytes > imageEnd)
        return false;
    return LoadsOwnName(entry, function, image, imageEnd);
}

bool ApplyFaceRemap(std::vector<uint16_t>& indices, const std::vector<uint32_t>& remap)
{
    const size_t faces = indices.size() / 3;
    if (!IsPermutation(remap, faces))
        return false;
    const std::vector<uint16_t> old = indices;
    for (size_t i = 0; i < faces; ++i)
        std::copy_n(old.begin() + 3 * remap[i], 3, indices.begin() + 3 * i);
    return true;
}

bool ApplyVertexRemap(std::vector<uint16_t>& indices, std::vector<uint8_t>& vertices, uint32_t stride,
                      const std::vector<uint32_t>& remap)
{
    const size_t count = stride ? vertices.size() / stride : 0;
    if (!IsPermutation(remap, count))
        return false;
    const std::vector<uint8_t> old = vertices;
    for (size_t i = 0; i < count; ++i)
        std::memcpy(vertices.data() + size_t(remap[i]) * stride, old.data() + i * stride, stride);
    for (uint16_t& index : indices)
        if (index < count)
            index = static_cast<uint16_t>(remap[index]);
    return true;
}

__attribute__((noinline)) bool CallGuarded(bool (*call)())
{
    g_lGuardFaulted = 0;
    PVOID const handler = AddVectoredExceptionHandler(1, ResumeAfterException);
    volatile bool result = false;
    // Returns a second time, with the registers of the first, when the call raised.
    RtlCaptureContext(&g_GuardResume);
    if (!g_lGuardFaulted)
    {
        g_lGuardActive = 1;
        result = call();
        g_lGuardActive = 0;
    }
    RemoveVectoredExceptionHandler(handler);
    return !g_lGuardFaulted && result;
}

void Mesh::DisableOptimization()
{
    g_bOptimizationEnabled = false;
}

bool Mesh::IsOptimizationEnabled()
{
    return g_bOptimizationEnabled;
}

bool Mesh::CanPlatformOptimize()
{
    static const bool available = [] {
        const bool works = !IsPlatformStub(kOptimizerModule, "D3DXOptimizeFaces") &&
                           !IsPlatformStub(kOptimizerModule, "D3DXOptimizeVertices") && CallGuarded(OptimizeTinyMesh);
        if (!works)
            LogPrint(GlobalLog, "Mesh optimization is not available on this platform: meshes keep their order\n");
        return works;
    }();
    return available;
}

bool Mesh::OptimizeFaces(std::vector<uint16_t>& indices) const
{
    const uint32_t faces = m_uFaceCount;
    std::vector<uint32_t> remap(faces);
    const HRESULT hr = D3DXOptimizeFaces(indices.data(), faces, m_uVertexCount, FALSE,
                                         reinterpret_cast<DWORD*>(remap.data()));
    if (FAILED(hr))
    {
        LogPrint(GlobalLog, "FAILED to optimize mesh (parent object %s) index buffer: %s\n",
                 m_pOwner ? m_pOwner->GetName().c_str() : "", DXGetErrorString9A(hr));
        return false;
    }
    return ApplyFaceRemap(indices, remap);
}

bool Mesh::OptimizeVertices(std::vector<uint16_t>& indices, std::vector<uint8_t>& vertices) const
{
    std::vector<uint32_t> remap(m_uVertexCount);
    const HRESULT hr = D3DXOptimizeVertices(indices.data(), m_uFaceCount, m_uVertexCount, FALSE,
                                            reinterpret_cast<DWORD*>(remap.data()));
    if (FAILED(hr))
    {
        LogPrint(GlobalLog, "FAILED to optimize mesh (parent object %s) vertex buffer: %s\n",
                 m_pOwner ? m_pOwner->GetName().c_str() : "", DXGetErrorString9A(hr));
        return false;
    }
    return ApplyVertexRemap(indices, vertices, m_uStride, remap);
}
