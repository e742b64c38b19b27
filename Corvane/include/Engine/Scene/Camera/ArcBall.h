// A mouse arc ball for a window: the left button turns, the right button moves sideways and up, the
// middle button moves in depth. Feed it the window's mouse messages through HandleMouse and read
// the accumulated rotation and translation matrices.
#pragma once

#include <windows.h>
#include <d3dx9math.h>

class CArcBall
{
public:
    CArcBall();

    void SetWindow(int width, int height, float radius = 0.9f);
    void SetTranslationRadius(float radius) { m_fTranslationRadius = radius; }
    // The point on the unit sphere under the window pixel (x, y).
    D3DXVECTOR3 MapToSphere(int x, int y) const;
    // 1 when the message was one of the mouse messages it handles, else 0.
    LRESULT HandleMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    const D3DXMATRIX& GetRotationMatrix() const { return m_Rotation; }
    const D3DXMATRIX& GetRotationDelta() const { return m_RotationDelta; }
    const D3DXMATRIX& GetTranslationMatrix() const { return m_Translation; }
    const D3DXMATRIX& GetTranslationDelta() const { return m_TranslationDelta; }
    bool IsDragging() const { return m_bDrag; }

private:
    int m_iWidth = 0;
    int m_iHeight = 0;
    float m_fRadius = 0;
    float m_fTranslationRadius = 0;
    bool m_bDrag = false;
    D3DXQUATERNION m_Down;
    D3DXQUATERNION m_Now;
    D3DXMATRIX m_Rotation;
    D3DXMATRIX m_RotationDelta;
    D3DXMATRIX m_Translation;
    D3DXMATRIX m_TranslationDelta;
};
