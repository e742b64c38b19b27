/*
 * Batches strings into one dynamic vertex buffer of textured quads, drawn with a single indexed
 * call using glyphs from a CBinaryFont. AddText records entries and counts characters. Update
 * reserves buffers when the count outgrows them, then Build lays out one quad per present glyph,
 * applying kerning and the clip rectangles, and stores how many quads survived. Draw runs Update
 * only while the batch is unbuilt, so text added after a build is counted but not laid out until
 * Clear resets the flag. Capacity is counted in characters, with four vertices and six 16-bit
 * indices per character, and is capped at kMaxCapacity.
 */
#include "Engine/Overlay/CachedText.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/ScreenDrawStates.h"
#include "Engine/Overlay/BinaryFont.h"
#include "Engine/Utils/Log.h"
#include "Overlay/OverlayDraw.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kQuadVertices = 4;
constexpr int kQuadIndices = 6;
const char kBufferName[] = "CachedText";

// 8: left of, 4: right of; plus 2: above, 1: below; 0 inside (the border counts as inside).
int OutCode(float x, float y, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    int code = x < float(left) ? 8 : x > float(right) ? 4 : 0;
    code += y < float(top) ? 2 : y > float(bottom) ? 1 : 0;
    return code;
}
}  // namespace

int CachedText::GetLineHeight() const
{
    return m_pFont ? m_pFont->GetLineHeight() : 0;
}

float CachedText::GetTextWidth(const char* text, float scale) const
{
    if (!m_pFont || !m_pFont->HasGlyphs() || !text)
        return 0.0f;
    float width = 0.0f;
    // Absent characters add nothing. Kerning is looked up from each character to the very next one
    // in the string, whether present or not. So "AV" measures 11 - 3 + 12 = 20, but "AxV" measures
    // 23 because x sits between A and V.
    for (size_t i = 0; text[i]; ++i)
    {
        const CBinaryFont::Glyph& glyph = m_pFont->GetGlyph(static_cast<unsigned char>(text[i]));
        if (!glyph.present)
            continue;
        float kern = 0.0f;
        if (text[i + 1])
        {
            const auto found = glyph.kerning.find(static_cast<signed char>(text[i + 1]));
            if (found != glyph.kerning.end())
                kern = float(found->second);
        }
        width += (kern + glyph.xAdvance) * scale;
    }
    return width;
}

int CachedText::AddText(const std::string& text, const float* position, const float* color, float scale)
{
    Entry entry;
    entry.text = text;
    // Snapping to floor + 0.5 puts every origin on a half pixel: 10.7 becomes 10.5 and 20.2
    // becomes 20.5.
    entry.x = std::floor(position[0]) + 0.5f;
    entry.y = std::floor(position[1]) + 0.5f;
    std::copy(color, color + 4, entry.color);
    entry.scale = scale;
    m_Entries.push_back(entry);
    m_iCharCount += int(text.size());
    // Returns the width truncated to int, measured with the font as it is now.
    return int(GetTextWidth(text.c_str(), scale));
}

int CachedText::AddTextAligned(const char* text, const float* position, const float* alignment, const float* color,
                               float scale)
{
    const float lineHeight = m_pFont ? float(m_pFont->GetLineHeight()) : 0.0f;
    // Alignment is a fraction of the text's size. With alignment 0.5, a width of 20 and a line
    // height of 20 move (100, 50) to (90, 40) before snapping.
    const float aligned[2] = {position[0] - GetTextWidth(text, scale) * alignment[0],
                              position[1] - lineHeight * scale * alignment[1]};
    return AddText(text, aligned, color, scale);
}

void CachedText::Clear()
{
    m_Entries.clear();
    m_iCharCount = 0;
    // The entries are gone, so the next Draw must rebuild.
    m_bBuilt = false;
}

void CachedText::SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_ClipRect = {left, top, right, bottom};
}

void CachedText::SetOuterClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_OuterClipRect = {left, top, right, bottom};
}

void CachedText::Reserve(int characters)
{
    m_pDeviceManager = CDeviceManager::GetInstance();
    m_pDevice = m_pDeviceManager ? m_pDeviceManager->GetDevice() : nullptr;
    // A negative request reserves nothing and a large one stops at the cap. Each quad's first
    // vertex index, quad * 4, is stored in 16 bits, so the cap bounds how many quads can be
    // indexed.
    m_iCapacity = std::clamp(characters, 0, kMaxCapacity);
    m_iVertexCount = m_iCapacity * kQuadVertices;
    m_iIndexCount = m_iCapacity * kQuadIndices;
    // A zero capacity leaves no buffers, and Build and Draw test the vertex buffer before using
    // it.
    if (m_iCapacity == 0)
        return;
    m_pVertexBuffer = CVertexBufferManager::GetInstance()->Allocate(
        uint32_t(m_iVertexCount) * sizeof(ScreenTextVertex), kScreenTextFvf, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
        D3DPOOL_DEFAULT, true, kBufferName);
    m_pIndexBuffer = CIndexBufferManager::GetInstance()->Allocate(uint32_t(m_iIndexCount) * sizeof(uint16_t),
                                                                  D3DFMT_INDEX16, D3DUSAGE_WRITEONLY,
                                                                  D3DPOOL_DEFAULT, true, kBufferName);
    // The index pattern depends only on capacity, so it is written once per reservation rather
    // than on every build.
    FillIndices();
}

// Buffers are reserved on the first update, before any device manager has been read, or when the
// characters outgrow capacity below the cap. The request adds kHeadroom, so in the tests 10
// characters reserve 1010 and 1011 characters reserve 2011, while 1010 characters fit and keep the
// old buffers.
void CachedText::ReserveOnDemand()
{
    // At the cap a fuller batch keeps its buffers: the characters beyond it are not drawn.
    if (!m_pDeviceManager || (m_iCharCount > m_iCapacity && m_iCapacity < kMaxCapacity))
    {
        if (m_iCharCount + kHeadroom > kMaxCapacity)
            LogPrint(GlobalLog, "CachedText: %i characters are more than one batch can draw; only %i are drawn\n",
                     m_iCharCount, kMaxCapacity);
        // Reserve replaces both buffers and fills the indices again for the new capacity.
        Reserve(m_iCharCount + kHeadroom);
    }
}

void CachedText::FillIndices()
{
    uint16_t* indices = reinterpret_cast<uint16_t*>(m_pIndexBuffer->GetData(true));
    if (!indices)
        return;
    for (int quad = 0; quad < m_iCapacity; ++quad)
    {
        // Quad n uses vertices 4n to 4n + 3 as two triangles, (0, 1, 2) and (2, 3, 0), over
        // corners ordered top-left, top-right, bottom-right, bottom-left.
        const uint16_t first = uint16_t(quad * kQuadVertices);
        const uint16_t pattern[kQuadIndices] = {first,
                                                uint16_t(first + 1),
                                                uint16_t(first + 2),
                                                uint16_t(first + 2),
                                                uint16_t(first + 3),
                                                first};
        std::copy(pattern, pattern + kQuadIndices, indices + quad * kQuadIndices);
    }
}

const uint8_t* CachedText::GetVertexData() const
{
    return m_pVertexBuffer ? m_pVertexBuffer->GetLocalCopy() : nullptr;
}

bool CachedText::IsQuadVisible(const float corners[4][2]) const
{
    // With no clip rectangle set, every quad is kept.
    if (m_ClipRect.left == kUnset)
        return true;
    int codes[4];
    for (int i = 0; i < 4; ++i)
        codes[i] = OutCode(corners[i][0], corners[i][1], m_ClipRect.left, m_ClipRect.top, m_ClipRect.right,
                           m_ClipRect.bottom);
    // Equal codes on all four corners put the quad wholly in one region, and it is kept only when
    // that region is the inside. For example, a quad from x 200 to 210 beside a 0 to 100 rectangle
    // has code 4 on every corner and is dropped.
    if (codes[0] == codes[1] && codes[1] == codes[2] && codes[2] == codes[3])
        return codes[0] == 0;
    // A quad crossing the inner border is kept only when an outer rectangle is set and holds all
    // four corners.
    if (m_OuterClipRect.left == kUnset)
        return false;
    for (int i = 0; i < 4; ++i)
    {
        if (OutCode(corners[i][0], corners[i][1], m_OuterClipRect.left, m_OuterClipRect.top, m_OuterClipRect.right,
                    m_OuterClipRect.bottom) != 0)
            return false;
    }
    return true;
}

void CachedText::Build()
{
    ScreenTextVertex* vertices =
        m_pVertexBuffer ? reinterpret_cast<ScreenTextVertex*>(m_pVertexBuffer->GetData(true)) : nullptr;
    if (!vertices)
        return;
    int quad = 0;
    const bool hasGlyphs = m_pFont && m_pFont->HasGlyphs();
    for (const Entry& entry : m_Entries)
    {
        float pen = 0.0f;
        unsigned char previous = 0;
        const float s = entry.scale;
        const D3DCOLOR color = ColorToD3D(entry.color);
        // The loop stops at capacity, so characters past it are not laid out.
        for (size_t i = 0; hasGlyphs && i < entry.text.size() && quad < m_iCapacity; ++i)
        {
            const unsigned char c = static_cast<unsigned char>(entry.text[i]);
            const CBinaryFont::Glyph& glyph = m_pFont->GetGlyph(c);
            // Absent glyphs are skipped without updating previous, so kerning reaches across them:
            // in "AxV" the A-V pair moves V left by 3.
            if (!glyph.present || glyph.texCoords.size() < 4)
                continue;
            float kern = 0.0f;
            if (previous != 0)
            {
                const auto& kerning = m_pFont->GetGlyph(previous).kerning;
                const auto found = kerning.find(static_cast<signed char>(c));
                if (found != kerning.end())
                    kern = float(found->second);
            }
            previous = c;
            const float x = entry.x + (pen + glyph.xOffset + kern) * s;
            const float y = entry.y + glyph.yOffset * s;
            const float w = glyph.width * s;
            const float h = glyph.height * s;
            // The corners follow the same order as the glyph's texture coordinates and the index
            // pattern.
            const float corners[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
            ScreenTextVertex* quadVertices = vertices + quad * kQuadVertices;
            // Vertices are written into the next free slot before the visibility test, so a
            // dropped quad's slot is overwritten by the next glyph.
            for (int k = 0; k < kQuadVertices; ++k)
                quadVertices[k] = {corners[k][0], corners[k][1], 0.0f, 1.0f, color, glyph.texCoords[k].first,
                                   glyph.texCoords[k].second};
            // The pen advances even for a dropped quad, so clipping never shifts the glyphs after
            // it.
            pen += kern + glyph.xAdvance;
            if (IsQuadVisible(corners))
                ++quad;
        }
    }
    m_iQuadCount = quad;
}

void CachedText::Update()
{
    ReserveOnDemand();
    Build();
    m_bBuilt = true;
}

void CachedText::Draw()
{
    if (m_iCharCount == 0)
        return;
    if (!m_bBuilt)
        Update();
    // A batch reserved before the device existed draws on the device there is now.
    if (m_pDeviceManager)
        m_pDevice = m_pDeviceManager->GetDevice();
    if (!m_pDevice || !m_pVertexBuffer || m_iQuadCount == 0)
        return;

    // Every state change made for this draw lies between PushStates and PopStates.
    CDeviceManager& manager = *m_pDeviceManager;
    manager.PushStates();
    const SScreenDrawStates states = {EScreenColour::kTextureTimesVertex, true, true,
                                      m_bLinearFiltering ? D3DTEXF_LINEAR : D3DTEXF_POINT};
    ApplyScreenDrawStates(manager, m_pDevice, m_pFont ? m_pFont->GetTexture() : nullptr, states);
    m_pVertexBuffer->Upload();
    m_pIndexBuffer->Upload();
    m_pDevice->SetStreamSource(0, m_pVertexBuffer->GetBuffer(), m_pVertexBuffer->GetOffset(),
                               sizeof(ScreenTextVertex));
    m_pDevice->SetIndices(m_pIndexBuffer->GetBuffer());
    m_pDevice->SetFVF(kScreenTextFvf);
    // Draws m_iQuadCount * 4 vertices as m_iQuadCount * 2 triangles, starting at the index
    // buffer's start index.
    m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, UINT(m_iQuadCount * kQuadVertices),
                                    m_pIndexBuffer->GetStartIndex(), UINT(m_iQuadCount * 2));
    manager.PopStates();
}
