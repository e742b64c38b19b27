// A self-contained bitmap font read from a text descriptor ("common" and "char" lines) and an atlas
// image, drawing one string at a time at once. The overlays use CBinaryFont with CachedText; what
// they use from here is Font::DrawRect, the filled, alpha-blended screen rectangle.
#pragma once

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Utils/ComRef.h"

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Font
{
public:
    struct Glyph
    {
        float u = 0.0f;
        float v = 0.0f;
        float texWidth = 0.0f;
        float texHeight = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        float xOffset = 0.0f;
        float yOffset = 0.0f;
        float xAdvance = 0.0f;
    };

    static constexpr int kCharCapacity = 200;

    Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    HRESULT InitFromResources(IDirect3DDevice9* pDevice, int descriptorId, int textureId);
    HRESULT InitFromFiles(IDirect3DDevice9* pDevice, const std::string& name);
    HRESULT CreateBuffers();
    HRESULT LoadFromResources(int descriptorId, int textureId);
    HRESULT LoadFromFiles(const std::string& name);
    void FillBuffers();
    void Release();
    // Reads descriptor text (lines ended by "\r\n", "\n" or "\r"); lines that do not parse, or that
    // come before a usable "common" line, are skipped. Returns how many characters it took.
    int ParseDescriptor(const std::string& text);

    void SetTextColor(float r, float g, float b, float a);
    void SetBackgroundColor(D3DCOLOR color);
    void SetHeight(float height);
    float GetHeight() const { return m_fHeight; }
    float GetScale() const { return m_fScale; }
    uint32_t GetBase() const { return m_uBase; }
    uint32_t GetLineHeight() const { return m_uLineHeight; }
    const Glyph& GetGlyph(unsigned char code) const { return m_Glyphs[code]; }

    uint32_t GetTextWidth(const char* text) const;
    // Strings longer than the 200-character buffers are cut there.
    void DrawText(uint32_t x, uint32_t y, const char* text);
    void DrawTextAligned(uint32_t x, uint32_t y, float alignX, float alignY, const char* text);

    // A filled rectangle in one colour, alpha-blended, without depth test or culling. A null device
    // means the device manager's; with neither nothing is drawn.
    static void DrawRect(IDirect3DDevice9* pDevice, int32_t left, int32_t top, int32_t right, int32_t bottom, float r,
                         float g, float b, float a);

private:
    bool ParseLine(const std::string& line);
    // S_OK when the descriptor gave at least one character; else logged under source, E_FAIL.
    HRESULT ReadDescriptor(const std::string& text, const std::string& source);

    float m_TextColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_BackgroundColor[4] = {};
    float m_fScale = 1.0f;
    uint32_t m_uScaleW = 0;
    uint32_t m_uScaleH = 0;
    uint32_t m_uBase = 0;
    uint32_t m_uLineHeight = 0;
    IDirect3DDevice9* m_pDevice = nullptr;
    ComRef<IDirect3DTexture9> m_pTexture;
    int m_iVertexCapacity = kCharCapacity * 4;
    int m_iIndexCapacity = kCharCapacity * 6;
    int m_iCharCapacity = kCharCapacity;
    std::shared_ptr<CManagedVertexBuffer> m_pVertexBuffer;
    std::shared_ptr<CManagedIndexBuffer> m_pIndexBuffer;
    std::vector<Glyph> m_Glyphs;
    float m_fHeight = 0.0f;
};
