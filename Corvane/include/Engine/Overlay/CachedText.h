// A batch of positioned, coloured, scaled strings laid out in one CBinaryFont and drawn with one
// indexed draw of screen-space quads. The layout is built at the first Draw after the batch was
// cleared and filled, and re-used until the next Clear:
//   text.SetFont(&font); text.Clear(); text.AddText("Hello", pos, colour, 1.0f); text.Draw();
#pragma once

#include "Engine/Graphics/BufferManager.h"

#include <windows.h>
#include <d3d9.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBinaryFont;
class CDeviceManager;

class CachedText
{
public:
    struct Entry
    {
        std::string text;
        float x = 0.0f;
        float y = 0.0f;
        float color[4] = {};
        float scale = 1.0f;
    };

    // 16-bit indices address 65536 vertices, four a character.
    static constexpr int kMaxCapacity = 16384;
    static constexpr int kHeadroom = 1000;
    static constexpr int32_t kUnset = INT_MIN;

    CachedText() = default;
    CachedText(const CachedText&) = delete;
    CachedText& operator=(const CachedText&) = delete;
    ~CachedText() = default;

    // Queues the text at the position (snapped to the pixel grid); returns its width in pixels.
    int AddText(const std::string& text, const float* position, const float* color, float scale);
    // alignment 0 puts the left edge (top) at the position, 0.5 the middle, 1 the right edge (bottom).
    int AddTextAligned(const char* text, const float* position, const float* alignment, const float* color,
                       float scale);
    float GetTextWidth(const char* text, float scale) const;
    void Draw();
    void Clear();
    void Update();
    void Reserve(int characters);
    void SetCapacity(int characters) { Reserve(characters); }

    void SetFont(CBinaryFont* pFont) { m_pFont = pFont; }
    CBinaryFont* GetFont() const { return m_pFont; }
    // The font's line height in pixels (0 without a font).
    int GetLineHeight() const;
    void DisableLinearFiltering() { m_bLinearFiltering = false; }
    void SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetOuterClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

    const std::vector<Entry>& GetEntries() const { return m_Entries; }
    int GetCapacity() const { return m_iCapacity; }
    int GetCharCount() const { return m_iCharCount; }
    int GetQuadCount() const { return m_iQuadCount; }
    bool IsBuilt() const { return m_bBuilt; }
    // The vertex data of the last build: four vertices a quad.
    const uint8_t* GetVertexData() const;

private:
    struct Rect
    {
        int32_t left = kUnset;
        int32_t top = kUnset;
        int32_t right = kUnset;
        int32_t bottom = kUnset;
    };

    void ReserveOnDemand();
    void FillIndices();
    void Build();
    bool IsQuadVisible(const float corners[4][2]) const;

    std::vector<Entry> m_Entries;
    std::shared_ptr<CManagedVertexBuffer> m_pVertexBuffer;
    std::shared_ptr<CManagedIndexBuffer> m_pIndexBuffer;
    IDirect3DDevice9* m_pDevice = nullptr;
    CDeviceManager* m_pDeviceManager = nullptr;
    int m_iVertexCount = 0;
    int m_iIndexCount = 0;
    int m_iCapacity = 0;
    CBinaryFont* m_pFont = nullptr;
    int m_iCharCount = 0;
    bool m_bBuilt = false;
    int m_iQuadCount = 0;
    Rect m_ClipRect;
    Rect m_OuterClipRect;
    bool m_bLinearFiltering = true;
};
