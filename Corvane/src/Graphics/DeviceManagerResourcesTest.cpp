// Byte sizes and the memory counters of the creation wrappers.
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/ComRef.h"

#include "RecordingDevice.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

// Each expected size is width × height × bytes per texel for plain formats, for example 256 × 256
// × 4 = 262144 and 4 × 2 × 2 = 16 for R5G6B5. The zero cases cover a block format below one
// counted block (2x2 DXT1) and formats with no record.
TEST(DeviceManagerSizes, ImageSizesByFormat)
{
    struct SCase
    {
        uint32_t uWidth;
        uint32_t uHeight;
        D3DFORMAT eFormat;
        uint32_t uExpected;
    };
    const SCase cases[] = {
        {256, 256, D3DFMT_A8R8G8B8, 262144}, {4, 2, D3DFMT_D24S8, 32},   {4, 2, D3DFMT_G16R16F, 32},
        {4, 2, D3DFMT_R5G6B5, 16},           {4, 2, D3DFMT_R16F, 16},    {8, 8, D3DFMT_DXT1, 32},
        {2, 2, D3DFMT_DXT1, 0},              {8, 8, D3DFMT_DXT3, 64},    {8, 8, D3DFMT_DXT5, 64},
        {8, 8, D3DFMT_L8, 0},                {8, 8, D3DFMT_A16B16G16R16F, 0},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.uExpected, CDeviceManager::GetImageSize(c.uWidth, c.uHeight, c.eFormat)) << c.eFormat;

    EXPECT_EQ(2u, GetIndexSize(D3DFMT_INDEX16));
    EXPECT_EQ(4u, GetIndexSize(D3DFMT_INDEX32));
    EXPECT_EQ(28u, GetFVFVertexSize(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1));
    // Null handles must size to 0, because the wrappers size the output of failed calls.
    EXPECT_EQ(0u, CDeviceManager::GetTextureMemorySize(nullptr));
    EXPECT_EQ(0u, CDeviceManager::GetSurfaceMemorySize(nullptr));
}

TEST(DeviceManagerCounters, FailuresAndEmptySuccessesCountNothing)
{
    CRecordingDevice device;
    CDeviceManager manager;
    manager.SetDevice(&device);

    // The recording device succeeds without an object.
    IDirect3DVertexBuffer9* pBuffer = reinterpret_cast<IDirect3DVertexBuffer9*>(1);
    EXPECT_EQ(S_OK, manager.CreateVertexBuffer(1024, 0, D3DFVF_XYZ, D3DPOOL_DEFAULT, &pBuffer));
    EXPECT_EQ(nullptr, pBuffer);
    // This forces the next CreateIndexBuffer on the recording device to fail with the given
    // result.
    device.SetResult("CreateIndexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    IDirect3DIndexBuffer9* pIndices = nullptr;
    EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY, manager.CreateIndexBuffer(512, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &pIndices));
    device.SetResult("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
    IDirect3DTexture9* pTexture = nullptr;
    EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY, manager.CreateRenderTargetTexture(64, 64, D3DFMT_A8R8G8B8, &pTexture));
    // Neither the empty success nor the two failures added anything to any counter.
    EXPECT_EQ(0u, manager.GetTotalMemory());

    // A failed render-target call still reaches the device once. Its arguments follow the device
    // method's order: width, height, levels, usage, format, pool.
    const std::vector<SDeviceCall> calls = device.GetCallsOf("CreateTexture");
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(1u, calls[0].Args[2]) << "one level";
    EXPECT_EQ(static_cast<uint64_t>(D3DUSAGE_RENDERTARGET), calls[0].Args[3]);
    EXPECT_EQ(static_cast<uint64_t>(D3DPOOL_DEFAULT), calls[0].Args[5]);
}

// The counters are driven directly, without a device. 1000 + 200 + 30 + 4 = 1234; after the
// releases, the total is 0 + 150 + 30 + 4 = 184.
TEST(DeviceManagerCounters, BuffersSubtractOnReleaseTexturesOnlyGrow)
{
    CDeviceManager manager;
    manager.AddVertexBufferMemory(1000);
    manager.AddIndexBufferMemory(200);
    manager.AddLoadedTextureMemory(30);
    manager.AddCreatedTextureMemory(4);
    EXPECT_EQ(1234u, manager.GetTotalMemory());
    manager.ReleaseVertexBufferMemory(1000);
    manager.ReleaseIndexBufferMemory(50);
    EXPECT_EQ(0u, manager.GetVertexBufferMemory());
    EXPECT_EQ(150u, manager.GetIndexBufferMemory());
    EXPECT_EQ(184u, manager.GetTotalMemory());
}

class DeviceManagerCountersOnDevice : public CTestDeviceFixture
{
};

TEST_F(DeviceManagerCountersOnDevice, CreatedObjectsAreCountedByCategory)
{
    // The manager is a shared instance, so earlier work may already have counted bytes. Each check
    // below is relative to the baselines read here.
    CDeviceManager* const pManager = CDeviceManager::GetInstance();
    const uint32_t total = pManager->GetTotalMemory();
    const uint32_t loaded = pManager->GetLoadedTextureMemory();
    const uint32_t created = pManager->GetCreatedTextureMemory();
    const uint32_t vertices = pManager->GetVertexBufferMemory();

    // A full mip chain of 256x256 A8R8G8B8: 4 × (65536 + 16384 + ... + 1).
    ComRef<IDirect3DTexture9> pChain;
    // This texture is made on the device directly, bypassing the manager, so it tests only the
    // sizing and counts nothing.
    ASSERT_EQ(S_OK, Device()->CreateTexture(256, 256, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pChain, nullptr));
    EXPECT_EQ(349524u, CDeviceManager::GetTextureMemorySize(pChain.Get()));
    pChain.Reset();

    ComRef<IDirect3DTexture9> pTarget;
    ASSERT_EQ(S_OK, pManager->CreateRenderTargetTexture(64, 32, D3DFMT_A8R8G8B8, &pTarget));
    ComRef<IDirect3DSurface9> pDepth;
    ASSERT_EQ(S_OK, pManager->CreateDepthStencilSurface(64, 32, D3DFMT_D24S8, &pDepth));
    ComRef<IDirect3DCubeTexture9> pCube;
    ASSERT_EQ(S_OK, pManager->CreateCubeTexture(16, D3DFMT_A8R8G8B8, &pCube));
    // The render target is 64 × 32 × 4 = 8192, the D24S8 depth surface is the same, and the
    // one-level 16-edge cube is 16 × 16 × 4 × 6 = 6144.
    EXPECT_EQ(created + 8192u + 8192u + 6144u, pManager->GetCreatedTextureMemory());

    ComRef<IDirect3DVertexBuffer9> pBuffer;
    ASSERT_EQ(S_OK, pManager->CreateVertexBuffer(960, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_MANAGED, &pBuffer));
    EXPECT_EQ(vertices + 960u, pManager->GetVertexBufferMemory());

    // A loaded image: a BMP made in memory from a 32x32 X8R8G8B8 surface, kept to one level.
    ComRef<IDirect3DSurface9> pImage;
    // The scratch-pool surface exists only to be saved as BMP bytes for the loader. It counts
    // nothing.
    ASSERT_EQ(S_OK, Device()->CreateOffscreenPlainSurface(32, 32, D3DFMT_X8R8G8B8, D3DPOOL_SCRATCH, &pImage, nullptr));
    ComRef<ID3DXBuffer> pFile;
    ASSERT_EQ(S_OK, D3DXSaveSurfaceToFileInMemory(&pFile, D3DXIFF_BMP, pImage.Get(), nullptr, nullptr));
    ComRef<IDirect3DTexture9> pLoaded;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(S_OK, pManager->CreateTextureFromFileInMemoryEx(pFile->GetBufferPointer(), pFile->GetBufferSize(), 32, 32,
                                                              1, D3DFMT_A8R8G8B8, D3DX_FILTER_NONE, D3DX_FILTER_NONE,
                                                              &info, &pLoaded));
    EXPECT_EQ(32u, info.Width);
    // One 32x32 A8R8G8B8 level is 4096 bytes.
    EXPECT_EQ(loaded + 4096u, pManager->GetLoadedTextureMemory());
    // The total grows by the sum of every counted creation in this test.
    EXPECT_EQ(total + 8192u + 8192u + 6144u + 960u + 4096u, pManager->GetTotalMemory());
}
