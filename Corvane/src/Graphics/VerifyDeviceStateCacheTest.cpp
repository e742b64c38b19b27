// The state-cache self-check: silent when cache and device agree, naming the state when not.
#include "Engine/Graphics/DeviceManager.h"

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Log.h"
#include "RecordingDevice.h"
#include "ScopedManagerDevice.h"
#include "TestDevice.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// A device that reads every state back one off from what it was given.
class CForgetfulDevice : public CRecordingDevice
{
public:
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, DWORD* pValue) override
    {
        // The value the base device reports has bit 0 flipped, so 4 reads as 5 and 5 reads as 4,
        // and no read equals the cache.
        const HRESULT hr = CRecordingDevice::GetRenderState(state, pValue);
        *pValue ^= 1;
        return hr;
    }

    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* pValue) override
    {
        const HRESULT hr = CRecordingDevice::GetTextureStageState(stage, type, pValue);
        *pValue ^= 1;
        return hr;
    }
};

class VerifyStateCache : public CTestDeviceFixture
{
};
}

TEST_F(VerifyStateCache, CacheAndDeviceAgreeAfterDrawing)
{
    CDeviceManager* const pManager = CDeviceManager::GetInstance();
    ComRef<IDirect3DTexture9> texture;
    ASSERT_EQ(S_OK, Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
    IDirect3DTexture9* const pTexture = texture.Get();

    // Drawing with both blend setups, inside a push and after the pop, takes the cache through
    // saves and restores before the check runs.
    Device()->BeginScene();
    const RECT rect = {16, 16, 48, 48};
    pManager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    pManager->PushStates();
    pManager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    pManager->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    DXUtil::DrawTexturedRectAlpha(Device(), rect, pTexture, 200, true, true, 0xFFFFFFFF);
    DXUtil::DrawTexturedRect(Device(), rect, pTexture, 0, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, true, 0xFF808080);
    pManager->PopStates();
    DXUtil::DrawTexturedRectAlpha(Device(), rect, pTexture, 255, false, false, 0xFFFFFFFF);
    Device()->EndScene();
    Device()->SetTexture(0, nullptr);
    texture.Reset();

    // A fixed seed makes the random changes, and so the result, repeatable.
    srand(7);
    const CLogCapture capture;
    // 40 passes of 500 changes each give 20,000 comparisons, with no difference expected.
    EXPECT_EQ(0u, VerifyDeviceStateCache(40, 500));
    EXPECT_FALSE(capture.Contains("values not equal"));
    EXPECT_EQ(0u, pManager->GetStateLevel()) << "its own pushes are all popped";
}

TEST(VerifyStateCacheMismatch, EveryDifferenceIsLoggedByName)
{
    CForgetfulDevice device;
    // The scope points the manager at the forgetful device for the rest of the test.
    const CScopedManagerDevice scope(&device);

    srand(11);
    const CLogCapture capture;
    // 100 changes in all.
    const uint32_t differences = VerifyDeviceStateCache(2, 50);

    // A change to the value already cached reaches neither device nor check's difference.
    EXPECT_GT(differences, 80u);
    const std::string log = capture.Text();
    size_t lines = 0;
    for (size_t at = log.find("values not equal"); at != std::string::npos; at = log.find("values not equal", at + 1))
        ++lines;
    // Each difference logs exactly one line.
    EXPECT_EQ(differences, lines);
    EXPECT_NE(std::string::npos, log.find("Error: RenderState values not equal(State: "));
    EXPECT_NE(std::string::npos, log.find("Error: TextureStageState values not equal(Stage: "));
    EXPECT_EQ(std::string::npos, log.find("State: -")) << "every checked state has a name";
}
