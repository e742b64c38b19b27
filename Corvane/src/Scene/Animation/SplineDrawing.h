// The device set-up of a spline's immediate line drawing: one colour through the texture factor,
// no blending, no texture, the identity world transform; the states go back when it ends.
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>

class CDeviceManager;

class CSplineLineDraw
{
public:
    explicit CSplineLineDraw(const D3DXCOLOR& color);
    ~CSplineLineDraw();
    CSplineLineDraw(const CSplineLineDraw&) = delete;
    CSplineLineDraw& operator=(const CSplineLineDraw&) = delete;

    // Null without a device: nothing is drawn.
    IDirect3DDevice9* GetDevice() const { return m_pDevice; }

private:
    CDeviceManager* m_pManager;
    IDirect3DDevice9* m_pDevice;
};
