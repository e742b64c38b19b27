// One frame: device-loss handling, update, render, the full-screen fade and the frame rate.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/ClockTimers.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Timer.h"
#include "ErrorName.h"

namespace
{
// Below 254/255 the fade shows; above it the picture is as good as fully visible.
constexpr float kFadeVisibleLevel = 0.99607843f;

struct FadeVertex
{
    float x, y, z, rhw;
    DWORD color;
};

DWORD ColorByte(float value)
{
    if (value >= 1)
        return 255;
    if (value <= 0)
        return 0;
    return static_cast<DWORD>(static_cast<int>(value * 255 + 0.5f));
}
}  // namespace

DWORD FadeVertexColor(const FadeColor& color)
{
    return ColorByte(color.a) << 24 | ColorByte(color.r) << 16 | ColorByte(color.g) << 8 | ColorByte(color.b);
}

HRESULT CD3DApplication::ProcessFrame()
{
    const HRESULT cooperative = m_pd3dDevice->TestCooperativeLevel();
    if (cooperative == D3DERR_DEVICELOST)
    {
        m_pTimer->Pause();
        SleepPrecise(100);
        return S_OK;
    }
    if (cooperative == D3DERR_DEVICENOTRESET)
    {
        RestoreDeviceObjects();
        return S_OK;
    }
    if (FAILED(cooperative))
    {
        LogPrint(GlobalLog, "TestCooperativeLevel FAILED: %s\n", GetErrorName(cooperative));
        return cooperative;
    }

    m_pTimer->Update();
    if (m_bAnimate || m_bStepOnce)
    {
        const HRESULT update = UpdateFrame();
        if (FAILED(update))
            return update;
        m_bStepOnce = false;
    }

    SetWallpaperRenderTarget();
    const HRESULT render = RenderFrame();
    if (FAILED(render))
        return render;

    if (m_fFadeLevel < kFadeVisibleLevel)
    {
        m_FadeColor.a = 1 - m_fFadeLevel;
        if (!DrawSplash())
            DrawFadeRect(m_pd3dDevice, m_FadeColor, static_cast<float>(m_PresentParams.BackBufferWidth),
                         static_cast<float>(m_PresentParams.BackBufferHeight));
    }
    else
    {
        ReleaseSplash();
    }

    CountFrameRate();
    if (m_bFirstFrame)
    {
        m_bFirstFrame = false;
        // Device creation left the game clock paused at 0: program time starts with this frame.
        m_pTimer->Resume();
        m_pStatisticsClock->SetTime(0);
    }
    return S_OK;
}

void CD3DApplication::CountFrameRate()
{
    if (!m_pFrameRateClock)
        m_pFrameRateClock = std::make_unique<CMultimediaTimer>();
    ++m_nFramesSinceRateUpdate;
    ++m_nFramesRendered;
    const float now = static_cast<float>(m_pFrameRateClock->GetTime());
    if (now - m_fLastFrameRateUpdate > 1.0f)
    {
        m_fFrameRate = m_nFramesSinceRateUpdate / (now - m_fLastFrameRateUpdate);
        m_fLastFrameRateUpdate = now;
        m_nFramesSinceRateUpdate = 0;
    }
}

void CD3DApplication::DrawFadeRect(IDirect3DDevice9* device, const FadeColor& color, float width, float height)
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    manager->PushStates();
    manager->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    manager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    manager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    manager->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

    const DWORD vertexColor = FadeVertexColor(color);
    const FadeVertex vertices[4] = {
        {-1, -1, 0, 1, vertexColor},
        {width, -1, 0, 1, vertexColor},
        {width, height, 0, 1, vertexColor},
        {-1, height, 0, 1, vertexColor},
    };
    const WORD indices[6] = {0, 1, 2, 0, 2, 3};

    const D3DVIEWPORT9 viewport = {0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0.0f, 1.0f};
    device->SetViewport(&viewport);
    manager->SetRenderState(D3DRS_ZENABLE, FALSE);
    manager->SetRenderState(D3DRS_FOGENABLE, FALSE);
    manager->SetRenderState(D3DRS_COLORVERTEX, TRUE);

    device->BeginScene();
    device->SetTexture(0, nullptr);
    manager->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    manager->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    manager->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    manager->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    for (DWORD stage = 1; stage <= 2; ++stage)
    {
        manager->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        manager->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, vertices,
                                   sizeof(FadeVertex));
    device->EndScene();
    manager->PopStates();
}
