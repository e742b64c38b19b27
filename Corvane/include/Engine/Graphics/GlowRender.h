// The glow chain: CGlowRender draws a picture over a 512 x 512 working target, lets its
// CBrillianceSelector keep the bright part of it, and spreads that part by adding copies shifted
// step by step, first horizontally and then vertically, so that bright places shine over their
// surroundings. Draw the returned texture additively over the picture:
//
//   CGlowRender glow;
//   glow.GetSelector().SetThreshold(0.6f);
//   glow.SetSteps(1.0f, 0.2f, 4, 3.0f);
//   IDirect3DTexture9* shine = glow.Render(sceneTexture);   // inside BeginScene/EndScene
//
// Both reach the device through the device manager and leave render target 0, the depth surface
// and the viewport as they found them.
#pragma once

#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Utils/RefCounter.h"

#include <d3d9.h>

#include <cstdint>

// Draws the bright part of a texture into a render-target texture: every channel less the
// threshold, down to 0, stretched over the whole destination.
class CBrillianceSelector
{
public:
    // 0 keeps the picture as it is, 1 keeps nothing; taken to a byte like a colour channel.
    void SetThreshold(float threshold) { m_fThreshold = threshold; }
    float GetThreshold() const { return m_fThreshold; }
    bool IsEnabled() const { return m_bEnabled; }

    // Clears the destination to transparent black and draws into it without a depth surface. False
    // when the selector is disabled; a failure to draw into the destination is logged and disables
    // it for good.
    bool Render(IDirect3DTexture9* source, IDirect3DTexture9* destination);

private:
    float m_fThreshold = 0.0f;
    bool m_bEnabled = true;
};

class CGlowRender
{
public:
    static constexpr uint32_t kSize = 512;

    // Makes the two working targets (created on first use and again after a device loss).
    CGlowRender();
    CGlowRender(const CGlowRender&) = delete;
    CGlowRender& operator=(const CGlowRender&) = delete;

    // The copies of each direction: at 0 and at plus and minus 1 to count - 1 steps of the
    // distance (pixels), weighted from the start weight at the middle to the end weight at the
    // outermost copies (weights taken to bytes like colour channels). A count below 1 counts as 1.
    void SetSteps(float startWeight, float endWeight, int32_t count, float distance);
    float GetStartWeight() const { return m_fStartWeight; }
    float GetEndWeight() const { return m_fEndWeight; }
    int32_t GetStepCount() const { return m_iStepCount; }
    float GetStepDistance() const { return m_fStepDistance; }

    CBrillianceSelector& GetSelector() { return m_Selector; }
    bool IsOk() const { return m_bOk; }

    // The glow of the source (not add-referenced), or null without a source or after a failure; a
    // failure is logged and disables the glow for good.
    IDirect3DTexture9* Render(IDirect3DTexture9* source);

private:
    IDirect3DTexture9* Fail(HRESULT result);
    HRESULT AddShiftedCopies(IDirect3DDevice9* device, IDirect3DTexture9* source, IDirect3DTexture9* destination,
                             bool vertical) const;

    CountedRef<CManagedTexture> m_Targets[2];
    CBrillianceSelector m_Selector;
    float m_fStartWeight = 1.0f;
    float m_fEndWeight = 1.0f;
    int32_t m_iStepCount = 1;
    float m_fStepDistance = 1.0f;
    bool m_bOk = true;
};
