// Small Direct3D helpers of the application framework: textured rectangles in screen pixels drawn
// with the caller's blending (every state they change is put back afterwards), and the conversion
// of a window cursor into the Direct3D device cursor.
#pragma once

#include <windows.h>
#include <d3d9.h>

namespace DXUtil
{
// Draws the texture over the rectangle (pixels) with the given blend factors. alpha (0-255) scales
// the texture's alpha; in the multiply case (DESTCOLOR, SRCCOLOR) it fades the colour toward the
// neutral grey instead. vertexColor only tints the multiply case.
void DrawTexturedRect(IDirect3DDevice9* pDevice, const RECT& rect, IDirect3DBaseTexture9* pTexture, DWORD alpha,
                      D3DBLEND sourceBlend, D3DBLEND destinationBlend, bool blending, D3DCOLOR vertexColor);
// Plain alpha blending, or additive (SRCALPHA, ONE) when additive.
void DrawTexturedRectAlpha(IDirect3DDevice9* pDevice, const RECT& rect, IDirect3DBaseTexture9* pTexture, DWORD alpha,
                           bool additive, bool blending, D3DCOLOR vertexColor);
// Makes the cursor (monochrome or colour) the device cursor, hotspot included. The first failing
// Direct3D result, or E_FAIL for a failed GDI step.
HRESULT SetDeviceCursor(IDirect3DDevice9* pDevice, HCURSOR hCursor);
}
