// The full-screen fade of the frame step and the splash picture that takes its place while the
// first frames fade in. The level 1 means the picture is fully visible; the product lowers it to
// fade to black. The application owns one and draws it after every RenderFrame.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <memory>

class CRenderToTexture;

struct FadeColor
{
    float r, g, b, a;
};

// The fade rectangle's vertex colour: each channel rounded to a byte, as ARGB.
DWORD FadeVertexColor(const FadeColor& color);
// One full-screen rectangle of the colour, alpha-blended over the picture.
void DrawFadeRect(IDirect3DDevice9* device, const FadeColor& color, float width, float height);

class CScreenFade
{
public:
    CScreenFade();
    ~CScreenFade();

    float GetLevel() const { return m_fFadeLevel; }
    void SetLevel(float level) { m_fFadeLevel = level; }
    const FadeColor& GetColor() const { return m_FadeColor; }
    void SetColor(const FadeColor& color) { m_FadeColor = color; }
    // The splash picture, owned from here on; drawn only when it was initialised.
    void SetSplash(std::unique_ptr<CRenderToTexture> splash);
    CRenderToTexture* GetSplash() const { return m_pSplash.get(); }

    // Below full visibility the splash, or else the fade rectangle, over a back buffer of that
    // size; once the fade is over the splash is deleted.
    void Draw(IDirect3DDevice9* device, float width, float height);
    void ReleaseSplash();

private:
    bool DrawSplash(IDirect3DDevice9* device);

    float m_fFadeLevel = 1.0f;
    FadeColor m_FadeColor = {0, 0, 0, 0};
    std::unique_ptr<CRenderToTexture> m_pSplash;
};
