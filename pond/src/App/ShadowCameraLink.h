// Lets the camera logic keep the shadow renderer's light camera with the viewer and have the static
// shadow maps drawn again after a cut, without the cameras knowing the renderer.
#pragma once

#include "Cameras/ShadowCamera.h"
#include "Lighting/ShadowRenderer.h"

class CShadowCameraLink final : public IShadowCamera
{
public:
    explicit CShadowCameraLink(CShadowRenderer& renderer) : m_Renderer(renderer) {}

    void SetCameraPosition(const D3DXVECTOR3& position) override { m_Renderer.SetCameraPosition(position); }
    void InvalidateStaticShadows() override { m_Renderer.InvalidateStaticShadows(); }

private:
    CShadowRenderer& m_Renderer;
};
