// The bitmap font of every on-screen text: 256 glyph slots indexed by 8-bit character code, their
// kerning, the line height and the glyph atlas texture, loaded from a binary font file ("fnt0").
// Layout and drawing are CachedText's business; the font only holds data.
#pragma once

#include "Engine/Utils/ComRef.h"

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CBinaryFont
{
public:
    struct Glyph
    {
        // Adjustment in pixels when the keyed character follows this one.
        std::map<signed char, int32_t> kerning;
        bool present = false;
        // The first four are the glyph rectangle's corners in the atlas: top-left, top-right,
        // bottom-right, bottom-left.
        std::vector<std::pair<float, float>> texCoords;
        float width = 0.0f;
        float height = 0.0f;
        float texWidth = 0.0f;
        float texHeight = 0.0f;
        float xOffset = 0.0f;
        float yOffset = 0.0f;
        float xAdvance = 0.0f;
    };

#pragma pack(push, 1)
    struct KerningRecord
    {
        uint16_t first;
        uint16_t second;
        int32_t amount;
    };
#pragma pack(pop)

    CBinaryFont() = default;
    CBinaryFont(const CBinaryFont&) = delete;
    CBinaryFont& operator=(const CBinaryFont&) = delete;
    ~CBinaryFont();

    // Parses a whole font file held in memory and creates the atlas texture on the device
    // manager's device. A file whose counts or sizes run past its end, whose atlas size is not its
    // image's, or whose image does not load is refused and logged; the font then stays as it was.
    bool Load(const void* pData, size_t size);
    bool LoadFromFile(const std::string& path);
    // An RT_RCDATA resource of the program, by name (case-insensitive).
    bool LoadFromResource(const std::string& name);
    void Release();

    const Glyph& GetGlyph(unsigned char code) const { return m_Glyphs[code]; }
    bool HasGlyphs() const { return m_Glyphs.size() == 256; }
    IDirect3DTexture9* GetTexture() const { return m_pTexture.Get(); }
    int32_t GetLineHeight() const { return m_iLineHeight; }
    const std::vector<KerningRecord>& GetKerningRecords() const { return m_KerningPairs; }

private:
    // Load's work on an empty font.
    bool Build(const void* pData, size_t size);
    void Swap(CBinaryFont& other);

    ComRef<IDirect3DTexture9> m_pTexture;
    std::vector<Glyph> m_Glyphs;
    std::vector<KerningRecord> m_KerningPairs;
    int32_t m_iLineHeight = 0;
};
