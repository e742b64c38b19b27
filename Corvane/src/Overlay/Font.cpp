/*
 * Draws 8-bit text on screen with a bitmap font made of an atlas texture and a descriptor of
 * "common" and "char" lines, loaded either from module resources or from a name.tga and name.fnt
 * pair. Setup runs in a fixed order. CreateBuffers allocates the text vertex and index buffers,
 * then a loader creates the texture and parses the descriptor into a 256-entry glyph table indexed
 * by byte value, then FillBuffers writes a two-triangle index pattern for every character slot.
 * DrawText writes one quad per character and issues a single indexed draw between the device
 * manager's PushStates and PopStates. DrawRect draws a solid rectangle through a separate
 * singleton vertex and index pair, used for text backgrounds.
 */
#include "Engine/Overlay/Font.h"

#include "Engine/Graphics/DdsImageCheck.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/ScreenDrawStates.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/ModuleResource.h"
#include "Engine/Utils/Singleton.h"
#include "Overlay/OverlayDraw.h"

#include <d3dx9.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace
{
// Counts the characters between line breaks. A longer line is dropped whole.
constexpr size_t kMaxDescriptorLine = 1023;
// The descriptor's base and y offsets are measured from a different top line than ours.
constexpr uint32_t kBaseCorrection = 6;
constexpr int kYOffsetCorrection = 7;
// Label passed with the text buffers' allocations. The rectangle buffers use kRectBufferName.
const char kBufferName[] = "Font";
const char kRectBufferName[] = "Font::DrawRect";

// Screen-space position with rhw, plus a diffuse colour. The layout must match kRectFvf.
struct RectVertex
{
    float x, y, z, rhw;
    D3DCOLOR color;
};
// Four floats plus one DWORD make 20 bytes. sizeof(RectVertex) is also the stride given to
// SetStreamSource, so the layout cannot change without the FVF changing too.
static_assert(sizeof(RectVertex) == 20, "rectangle vertices are 20 bytes");
constexpr DWORD kRectFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// The rectangle storage shared by every call, made at the first and kept as a singleton.
struct RectStorage : singleton<RectStorage>
{
    // Four vertices form one quad. The six indices {0,1,2,1,3,2} are two triangles sharing the
    // edge from vertex 1 to vertex 2. Indices are written once here because they never change; the
    // vertices are rewritten on every DrawRect.
    RectStorage()
        : vertices(CVertexBufferManager::GetInstance()->Allocate(4 * sizeof(RectVertex), kRectFvf,
                                                                 D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                                                 D3DPOOL_DEFAULT, false, kRectBufferName)),
          indices(CIndexBufferManager::GetInstance()->Allocate(6 * sizeof(uint16_t), D3DFMT_INDEX16,
                                                              D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false,
                                                              kRectBufferName))
    {
        const uint16_t pattern[6] = {0, 1, 2, 1, 3, 2};
        memcpy(indices->GetData(true), pattern, sizeof(pattern));
    }

    const std::shared_ptr<CManagedVertexBuffer> vertices;
    const std::shared_ptr<CManagedIndexBuffer> indices;
};

// Glyphs: the atlas times the text colour, the empty texels dropped.
constexpr SScreenDrawStates kTextStates = {EScreenColour::kTextureTimesVertex, true, true, D3DTEXF_NONE};
// Rectangles: the vertex colour alone.
constexpr SScreenDrawStates kRectStates = {EScreenColour::kVertex, false, true, D3DTEXF_NONE};
}  // namespace

// One glyph per byte value, so any unsigned char can index the table. Ids that no "char" line
// names keep a default Glyph.
Font::Font() : m_Glyphs(256) {}

Font::~Font()
{
    Release();
}

// The glyph table is refilled to 256 defaults rather than cleared, so indexing by byte still stays
// inside the table after a release.
void Font::Release()
{
    m_pTexture.Reset();
    m_Glyphs.assign(256, Glyph());
    m_pVertexBuffer.reset();
    m_pIndexBuffer.reset();
}

// The device is stored first because the loaders use m_pDevice. Each step runs only if the one
// before succeeded, and the first failure is returned. FillBuffers runs last, after the descriptor
// is read.
HRESULT Font::InitFromResources(IDirect3DDevice9* pDevice, int descriptorId, int textureId)
{
    m_pDevice = pDevice;
    HRESULT result = CreateBuffers();
    if (SUCCEEDED(result))
        result = LoadFromResources(descriptorId, textureId);
    if (SUCCEEDED(result))
        FillBuffers();
    return result;
}

// Same order as InitFromResources. Here name is the path of the file pair without its extension.
HRESULT Font::InitFromFiles(IDirect3DDevice9* pDevice, const std::string& name)
{
    m_pDevice = pDevice;
    HRESULT result = CreateBuffers();
    if (SUCCEEDED(result))
        result = LoadFromFiles(name);
    if (SUCCEEDED(result))
        FillBuffers();
    return result;
}

// Buffer sizes come from the vertex and index capacities. As shown, it returns S_OK whatever the
// allocations give back.
HRESULT Font::CreateBuffers()
{
    m_pVertexBuffer = CVertexBufferManager::GetInstance()->Allocate(
        uint32_t(m_iVertexCapacity) * sizeof(ScreenTextVertex), kScreenTextFvf, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
        D3DPOOL_DEFAULT, true, kBufferName);
    m_pIndexBuffer = CIndexBufferManager::GetInstance()->Allocate(uint32_t(m_iIndexCapacity) * sizeof(uint16_t),
                                                                  D3DFMT_INDEX16, D3DUSAGE_WRITEONLY,
                                                                  D3DPOOL_DEFAULT, true, kBufferName);
    return S_OK;
}

// The texture resource must pass the DDS check before anything is created. It is then created with
// one mip level in the managed pool, and its memory is added to the device manager's
// loaded-texture count.
HRESULT Font::LoadFromResources(int descriptorId, int textureId)
{
    if (!AcceptDdsResource(nullptr, MAKEINTRESOURCEA(textureId)))
        return D3DXERR_INVALIDDATA;
    const HRESULT result = D3DXCreateTextureFromResourceExA(
        m_pDevice, nullptr, MAKEINTRESOURCEA(textureId), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &m_pTexture);
    if (FAILED(result))
        return result;
    CDeviceManager::GetInstance()->AddLoadedTextureMemory(CDeviceManager::GetTextureMemorySize(m_pTexture.Get()));

    const void* data = nullptr;
    size_t size = 0;
    if (!FindModuleResource(MAKEINTRESOURCEA(descriptorId), MAKEINTRESOURCEA(10), data, size))
    {
        LogPrint(GlobalLog, "Font descriptor resource %i is missing\n", descriptorId);
        return E_FAIL;
    }
    // The resource bytes are copied by their size, so the descriptor needs no terminator. The
    // source label names the resource id for the log.
    return ReadDescriptor(std::string(static_cast<const char*>(data), size), "resource " + std::to_string(descriptorId));
}

HRESULT Font::LoadFromFiles(const std::string& name)
{
    // The texture path name.tga goes through the same DDS acceptance check as the resources do
    // before it is loaded.
    const std::string texturePath = name + ".tga";
    if (!AcceptDdsFile(texturePath))
        return D3DXERR_INVALIDDATA;
    const HRESULT result = D3DXCreateTextureFromFileExA(m_pDevice, texturePath.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1,
                                                        0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                        0, nullptr, nullptr, &m_pTexture);
    if (FAILED(result))
    {
        LogPrint(GlobalLog, "Font texture '%s' does not load (error %08lX)\n", texturePath.c_str(),
                 static_cast<unsigned long>(result));
        return result;
    }
    CDeviceManager::GetInstance()->AddLoadedTextureMemory(CDeviceManager::GetTextureMemorySize(m_pTexture.Get()));

    const std::string path = name + ".fnt";
    // Binary mode keeps each "\r", and ParseDescriptor treats it as a line break of its own.
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        LogPrint(GlobalLog, "Font descriptor '%s' does not open\n", path.c_str());
        return E_FAIL;
    }
    std::stringstream text;
    text << file.rdbuf();
    return ReadDescriptor(text.str(), path);
}

// Succeeds only if at least one "char" line became a glyph. source is used only in the log
// message.
HRESULT Font::ReadDescriptor(const std::string& text, const std::string& source)
{
    if (ParseDescriptor(text) > 0)
        return S_OK;
    // Empty, UTF-16 or not a descriptor at all: the font would draw nothing.
    LogPrint(GlobalLog, "Font descriptor '%s' refused: it holds no \"char\" line of 8-bit text\n", source.c_str());
    return E_FAIL;
}

// Splits on each "\r" or "\n" alone, so a "\r\n" leaves an empty line between them, which
// ParseLine rejects. A last line with no break ends at text.size(). Only accepted "char" lines are
// counted, and a repeated id overwrites its glyph and is counted again.
int Font::ParseDescriptor(const std::string& text)
{
    int characters = 0;
    for (size_t start = 0; start < text.size();)
    {
        const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        // Longer lines are outside the format; they are skipped, what came before stays.
        if (end - start <= kMaxDescriptorLine && ParseLine(text.substr(start, end - start)))
            ++characters;
        start = end + 1;
    }
    return characters;
}

// After the "comm" prefix check, the whole line must match the pattern, with its single spaces.
// Example: base=30 sets m_uBase and m_fHeight to 24, while base=5 gives 0. It returns false even
// after reading the line, so "common" lines never count as characters.
bool Font::ParseLine(const std::string& line)
{
    if (line.compare(0, 4, "comm") == 0)
    {
        unsigned lineHeight, base, scaleW, scaleH;
        int pages;
        if (sscanf(line.c_str(), "common lineHeight=%u base=%u scaleW=%u scaleH=%u pages=%d", &lineHeight, &base,
                   &scaleW, &scaleH, &pages) != 5)
            return false;
        m_uLineHeight = lineHeight;
        m_uBase = base > kBaseCorrection ? base - kBaseCorrection : 0;
        m_uScaleW = scaleW;
        m_uScaleH = scaleH;
        m_fHeight = float(m_uBase);
        return false;
    }
    if (line.compare(0, 4, "char") != 0)
        return false;
    // Decimal numbers: a leading zero does not make them octal.
    int id, x, y, width, height, xoffset, yoffset, xadvance, page;
    // All nine fields must parse. Ids outside 0 to 255 are rejected because the glyph table has
    // 256 slots.
    if (sscanf(line.c_str(), "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=%d", &id,
               &x, &y, &width, &height, &xoffset, &yoffset, &xadvance, &page) != 9 ||
        id < 0 || id > 255)
        return false;
    // Texture-space values need the atlas size of a "common" line read before.
    if (m_uScaleW == 0 || m_uScaleH == 0)
    {
        LogPrint(GlobalLog, "Font descriptor: character %i comes before the atlas size and is skipped\n", id);
        return false;
    }
    // Texture coordinates are fractions of the atlas: x=64 with scaleW=256 gives u 0.25. Pixel
    // sizes are kept as well, for screen placement. yoffset=10 is stored as 3.
    Glyph& glyph = m_Glyphs[size_t(id)];
    glyph.u = float(x) / float(m_uScaleW);
    glyph.v = float(y) / float(m_uScaleH);
    glyph.texWidth = float(width) / float(m_uScaleW);
    glyph.texHeight = float(height) / float(m_uScaleH);
    glyph.width = float(width);
    glyph.height = float(height);
    glyph.xOffset = float(xoffset);
    glyph.yOffset = float(yoffset - kYOffsetCorrection);
    glyph.xAdvance = float(xadvance);
    return true;
}

// Returns without writing if either buffer gives no pointer. Slot c's indices use vertices 4c to
// 4c+3 in the corner order DrawText writes: top-left, top-right, bottom-left, bottom-right.
// Indices are 16-bit, so 4 × m_iCharCapacity must stay within their range.
void Font::FillBuffers()
{
    ScreenTextVertex* vertices = reinterpret_cast<ScreenTextVertex*>(m_pVertexBuffer->GetData(true));
    uint16_t* indices = reinterpret_cast<uint16_t*>(m_pIndexBuffer->GetData(true));
    if (!vertices || !indices)
        return;
    const D3DCOLOR color = ColorToD3D(m_TextColor);
    for (int i = 0; i < m_iVertexCapacity; ++i)
        vertices[i] = {0.0f, 0.0f, 0.0f, 1.0f, color, 0.0f, 0.0f};
    for (int c = 0; c < m_iCharCapacity; ++c)
    {
        const uint16_t first = uint16_t(4 * c);
        const uint16_t pattern[6] = {first, uint16_t(first + 1), uint16_t(first + 2),
                                     uint16_t(first + 1), uint16_t(first + 3), uint16_t(first + 2)};
        std::copy(pattern, pattern + 6, indices + 6 * c);
    }
}

// Takes effect at the next DrawText, which reads m_TextColor on every call.
void Font::SetTextColor(float r, float g, float b, float a)
{
    const float color[4] = {r, g, b, a};
    std::copy(color, color + 4, m_TextColor);
}

// Example: 0x80FF0000 gives r 1, g 0, b 0 and a 128/255 ≈ 0.502. An alpha of 0 turns the
// background off in DrawText.
void Font::SetBackgroundColor(D3DCOLOR color)
{
    for (int channel = 0; channel < 4; ++channel)
    {
        // a, r, g, b from the top byte down into r, g, b, a.
        const int shift = channel == 3 ? 24 : 16 - 8 * channel;
        m_BackgroundColor[channel] = float((color >> shift) & 0xFF) / 255.0f;
    }
}

// The scale is the height over the base: a base of 24 with height 12 gives 0.5. With a base of 0
// the scale keeps its old value, but m_fHeight still changes.
void Font::SetHeight(float height)
{
    m_fHeight = height;
    if (m_uBase != 0)
        m_fScale = height / float(m_uBase);
}

// Sums xAdvance, truncating to a whole number at each step, then scales. Example: advances 7.5 and
// 7.5 give 7, then 14, and at scale 2 the width is 28. Null text gives 0. The sum is not capped at
// the character capacity.
uint32_t Font::GetTextWidth(const char* text) const
{
    uint32_t width = 0;
    for (const char* c = text; c && *c; ++c)
        width = uint32_t(float(width) + m_Glyphs[static_cast<unsigned char>(*c)].xAdvance);
    return uint32_t(float(width) * m_fScale);
}

void Font::DrawTextAligned(uint32_t x, uint32_t y, float alignX, float alignY, const char* text)
{
    DrawText(uint32_t(float(x) - float(GetTextWidth(text)) * alignX), uint32_t(float(y) - m_fHeight * alignY), text);
}

void Font::DrawText(uint32_t x, uint32_t y, const char* text)
{
    if (!text || !m_pDevice || !m_pVertexBuffer)
        return;
    // The background extends 2 pixels left and right and 1 pixel above and below the text box.
    if (m_BackgroundColor[3] > 1e-6f)
        DrawRect(m_pDevice, int32_t(x) - 2, int32_t(y) - 1, int32_t(x + GetTextWidth(text) + 2),
                 int32_t(float(y) + m_fHeight + 1.0f), m_BackgroundColor[0], m_BackgroundColor[1],
                 m_BackgroundColor[2], m_BackgroundColor[3]);
    // Text longer than the character capacity is cut to it, because only that many quads and index
    // patterns exist.
    const int count = int(std::min<size_t>(strlen(text), size_t(m_iCharCapacity)));
    ScreenTextVertex* vertices = reinterpret_cast<ScreenTextVertex*>(m_pVertexBuffer->GetData(true));
    if (!vertices || count == 0)
        return;
    const float s = m_fScale;
    const D3DCOLOR color = ColorToD3D(m_TextColor);
    // Each quad sits at the pen plus the scaled xOffset. The pen then moves by the scaled
    // xAdvance, matching how GetTextWidth measures.
    float pen = float(x);
    for (int i = 0; i < count; ++i)
    {
        const Glyph& g = m_Glyphs[static_cast<unsigned char>(text[i])];
        const float left = g.xOffset * s + pen;
        const float right = (g.width + g.xOffset) * s + pen;
        const float top = g.yOffset * s + float(y);
        const float bottom = (g.yOffset + g.height) * s + float(y);
        ScreenTextVertex* quad = vertices + 4 * i;
        quad[0] = {left, top, 0.0f, 1.0f, color, g.u, g.v};
        quad[1] = {right, top, 0.0f, 1.0f, color, g.u + g.texWidth, g.v};
        quad[2] = {left, bottom, 0.0f, 1.0f, color, g.u, g.v + g.texHeight};
        quad[3] = {right, bottom, 0.0f, 1.0f, color, g.u + g.texWidth, g.v + g.texHeight};
        pen += g.xAdvance * s;
    }

    // PushStates and PopStates bracket the stream, index, FVF and draw-state changes, so the
    // caller's device states come back after the draw.
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    manager.PushStates();
    m_pDevice->SetStreamSource(0, m_pVertexBuffer->GetBuffer(), m_pVertexBuffer->GetOffset(), sizeof(ScreenTextVertex));
    m_pDevice->SetIndices(m_pIndexBuffer->GetBuffer());
    m_pDevice->SetFVF(kScreenTextFvf);
    ApplyScreenDrawStates(manager, m_pDevice, m_pTexture.Get(), kTextStates);
    m_pVertexBuffer->Upload();
    m_pIndexBuffer->Upload();
    // Draws count × 4 vertices as count × 2 triangles, reading the index patterns FillBuffers
    // wrote, from the buffer's start index.
    m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, UINT(count * 4), m_pIndexBuffer->GetStartIndex(),
                                    UINT(count * 2));
    manager.PopStates();
}

// Coordinates are in screen pixels. A null pDevice falls back to the device manager's device. The
// call returns without drawing if no device, manager, storage or vertex pointer is available.
void Font::DrawRect(IDirect3DDevice9* pDevice, int32_t left, int32_t top, int32_t right, int32_t bottom, float r,
                    float g, float b, float a)
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    if (!pDevice)
        pDevice = manager ? manager->GetDevice() : nullptr;
    if (!pDevice || !manager)
        return;
    RectStorage* const storagePointer = RectStorage::GetInstance();
    if (!storagePointer)
        return;
    const RectStorage& storage = *storagePointer;
    RectVertex* vertices = reinterpret_cast<RectVertex*>(storage.vertices->GetData(true));
    if (!vertices)
        return;
    const D3DCOLOR color = ColorToD3D(r, g, b, a);
    vertices[0] = {float(left), float(top), 0.0f, 1.0f, color};
    vertices[1] = {float(right), float(top), 0.0f, 1.0f, color};
    vertices[2] = {float(left), float(bottom), 0.0f, 1.0f, color};
    vertices[3] = {float(right), float(bottom), 0.0f, 1.0f, color};

    manager->PushStates();
    storage.vertices->Upload();
    pDevice->SetStreamSource(0, storage.vertices->GetBuffer(), storage.vertices->GetOffset(), sizeof(RectVertex));
    pDevice->SetIndices(storage.indices->GetBuffer());
    pDevice->SetFVF(kRectFvf);
    ApplyScreenDrawStates(*manager, pDevice, nullptr, kRectStates);
    storage.indices->Upload();
    // Four vertices and two triangles from the fixed index pattern written in RectStorage's
    // constructor.
    pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, storage.indices->GetStartIndex(), 2);
    manager->PopStates();
}
