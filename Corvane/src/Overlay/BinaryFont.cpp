/*
 * Reads a binary font into a 256-slot glyph table, a list of kerning pairs and a Direct3D texture
 * made from its atlas image. The data is a 32-byte packed header, then the glyph records, then the
 * kerning records, then the image, and every count and size is checked against the data length
 * before any record is read. Load builds into a temporary font and swaps it in only on success, so
 * refused data leaves the previously loaded font untouched. LoadFromFile and LoadFromResource only
 * fetch the bytes and hand them to Load.
 */
#include "Engine/Overlay/BinaryFont.h"

#include "Engine/Graphics/DdsImageCheck.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/ModuleResource.h"
#include "Engine/Utils/SystemHelpers.h"

#include <d3dx9.h>

#include <cstdio>
#include <cstring>

namespace
{
// These are the sizes of the packed records in the data; the static_assert below ties them to the
// structs.
constexpr size_t kHeaderSize = 32;
constexpr size_t kGlyphRecordSize = 32;
constexpr size_t kKerningRecordSize = 8;
// There is one slot per byte value, and every glyph code is reduced to a byte before it indexes
// the table.
constexpr int kSlotCount = 256;
// The shipped fonts are about 1 MB; a font file is read whole into memory.
constexpr uint64_t kMaxFontFileBytes = 64 * 1024 * 1024;

#pragma pack(push, 1)
// Field order fixes the byte offsets: lineHeight is at 8, atlasWidth at 12, atlasHeight at 16,
// imageSize at 20, glyphCount at 24 and kerningCount at 28.
struct FileHeader
{
    char magic[4];
    char version;
    char padding[3];
    int32_t lineHeight;
    int32_t atlasWidth;
    int32_t atlasHeight;
    int32_t imageSize;
    int32_t glyphCount;
    int32_t kerningCount;
};

struct GlyphRecord
{
    uint32_t code;
    int32_t xOffset;
    int32_t yOffset;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t xAdvance;
};
#pragma pack(pop)
static_assert(sizeof(FileHeader) == kHeaderSize && sizeof(GlyphRecord) == kGlyphRecordSize &&
              sizeof(CBinaryFont::KerningRecord) == kKerningRecordSize, "font file records are packed");

// One byte of the process's ANSI code page for a UTF-16 code unit; the code page's default
// character when it has none.
unsigned char ToAnsi(uint16_t unit)
{
    const wchar_t wide = wchar_t(unit);
    char ansi = '?';
    WideCharToMultiByte(CP_ACP, 0, &wide, 1, &ansi, 1, nullptr, nullptr);
    return static_cast<unsigned char>(ansi);
}

// The counts and the image must lie within the data, or the file is lying about its size.
bool FitsIn(const FileHeader& header, size_t size)
{
    if (header.glyphCount < 0 || header.kerningCount < 0 || header.imageSize < 0)
        return false;
    // The sum is counted in 64 bits so that no count can wrap. A kerning count of 0x7FFFFFFF needs
    // about 17 GB and is refused rather than overflowing.
    const uint64_t needed = kHeaderSize + uint64_t(header.glyphCount) * kGlyphRecordSize +
                            uint64_t(header.kerningCount) * kKerningRecordSize + uint64_t(header.imageSize);
    return needed <= size;
}

void LogRefusal(const char* reason)
{
    LogPrint(GlobalLog, "Font data refused: %s\n", reason);
}

// The image must be a picture of the atlas that the glyph records measure.
bool CheckAtlas(const FileHeader& header, const uint8_t* image)
{
    // This is checked first because both sizes later become the divisors of every texture
    // coordinate.
    if (header.atlasWidth <= 0 || header.atlasHeight <= 0)
    {
        LogRefusal(FormatTemp("an atlas of %d x %d texels", header.atlasWidth, header.atlasHeight));
        return false;
    }
    if (!AcceptDdsImage(image, uint64_t(header.imageSize), "of the font"))
        return false;
    D3DXIMAGE_INFO info = {};
    const HRESULT result = D3DXGetImageInfoFromFileInMemory(image, UINT(header.imageSize), &info);
    if (FAILED(result))
    {
        LogRefusal(FormatTemp("its image is not one (error %08lX)", static_cast<unsigned long>(result)));
        return false;
    }
    // Glyph pixel positions are divided by the header's atlas size, so that size must equal the
    // image's own size.
    if (info.Width != UINT(header.atlasWidth) || info.Height != UINT(header.atlasHeight))
    {
        LogRefusal(FormatTemp("the atlas is %d x %d texels but its image %u x %u", header.atlasWidth,
                              header.atlasHeight, unsigned(info.Width), unsigned(info.Height)));
        return false;
    }
    return true;
}
}  // namespace

CBinaryFont::~CBinaryFont()
{
    Release();
}

void CBinaryFont::Release()
{
    // The line height is not reset, so it keeps the value from the last successful load.
    m_pTexture.Reset();
    m_KerningPairs.clear();
    m_Glyphs.clear();
}

void CBinaryFont::Swap(CBinaryFont& other)
{
    std::swap(m_pTexture, other.m_pTexture);
    m_Glyphs.swap(other.m_Glyphs);
    m_KerningPairs.swap(other.m_KerningPairs);
    std::swap(m_iLineHeight, other.m_iLineHeight);
}

bool CBinaryFont::Load(const void* pData, size_t size)
{
    // Building into a fresh object keeps this font intact if any check fails part-way through.
    CBinaryFont loaded;
    if (!loaded.Build(pData, size))
        return false;
    Swap(loaded);
    return true;
}

bool CBinaryFont::Build(const void* pData, size_t size)
{
    if (!pData || size < kHeaderSize)
    {
        // A null pointer is logged as 0 bytes, whatever size was passed.
        LogPrint(GlobalLog, "Font data refused: %u bytes are too few for a font\n", pData ? unsigned(size) : 0u);
        return false;
    }
    FileHeader header;
    memcpy(&header, pData, kHeaderSize);
    if (memcmp(header.magic, "fnt0", 4) != 0)
    {
        LogPrint(GlobalLog, "Font data refused: it is not a font file\n");
        return false;
    }
    if (!FitsIn(header, size))
    {
        LogPrint(GlobalLog, "Font data refused: %d glyphs, %d kerning pairs and an image of %d bytes do not fit in %u "
                 "bytes\n", header.glyphCount, header.kerningCount, header.imageSize, unsigned(size));
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(pData);
    // The image follows the header and both record arrays, and FitsIn has already shown that this
    // offset lies inside the data.
    const uint8_t* image = bytes + kHeaderSize + uint64_t(header.glyphCount) * kGlyphRecordSize +
                           uint64_t(header.kerningCount) * kKerningRecordSize;
    if (!CheckAtlas(header, image))
        return false;

    // Only version '1' stores UTF-16 codes, which are mapped through the ANSI code page. Every
    // other version keeps the low byte, so code 0x4E01 lands in slot 0x01.
    const bool wideCodes = header.version == '1';
    m_iLineHeight = header.lineHeight;
    std::vector<GlyphRecord> records(size_t(header.glyphCount));
    if (!records.empty())
        memcpy(records.data(), bytes + kHeaderSize, records.size() * kGlyphRecordSize);
    m_Glyphs.resize(kSlotCount);

    const float fx = float(header.atlasWidth);
    const float fy = float(header.atlasHeight);
    // When two records fall into the same slot, the second one's corners are appended after the
    // first four, while size, offsets and advance are overwritten by the last record.
    for (const GlyphRecord& record : records)
    {
        const unsigned char code = wideCodes ? ToAnsi(uint16_t(record.code)) : uint8_t(record.code);
        Glyph& glyph = m_Glyphs[code];
        // A texture coordinate is a texel position divided by the atlas size, so x 30 in a
        // 256-wide atlas gives u = 30 / 256.
        const float u = float(record.x) / fx;
        const float v = float(record.y) / fy;
        const float du = float(record.width) / fx;
        const float dv = float(record.height) / fy;
        // Corners go top-left, top-right, bottom-right, bottom-left.
        glyph.texCoords.insert(glyph.texCoords.end(), {{u, v}, {u + du, v}, {u + du, v + dv}, {u, v + dv}});
        glyph.width = float(record.width);
        glyph.height = float(record.height);
        glyph.texWidth = du;
        glyph.texHeight = dv;
        glyph.xOffset = float(record.xOffset);
        glyph.yOffset = float(record.yOffset);
        glyph.xAdvance = float(record.xAdvance);
        glyph.present = true;
    }

    const uint8_t* kerning = bytes + kHeaderSize + records.size() * kGlyphRecordSize;
    m_KerningPairs.resize(size_t(header.kerningCount));
    if (!m_KerningPairs.empty())
        memcpy(m_KerningPairs.data(), kerning, m_KerningPairs.size() * kKerningRecordSize);
    // Kerning is keyed by the slot of the first character, even a slot with no glyph, and by the
    // second character cast to signed char.
    for (const KerningRecord& pair : m_KerningPairs)
        m_Glyphs[ToAnsi(pair.first)].kerning[static_cast<signed char>(ToAnsi(pair.second))] = pair.amount;

    CDeviceManager* manager = CDeviceManager::GetInstance();
    IDirect3DDevice9* device = manager ? manager->GetDevice() : nullptr;
    // The device is checked only after all parsing, so this refusal is reached only by data that
    // passed every check.
    if (!device)
    {
        LogRefusal("there is no device for its image");
        return false;
    }
    const HRESULT result = D3DXCreateTextureFromFileInMemoryEx(
        device, image, UINT(header.imageSize), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
        D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER, D3DX_FILTER_BOX, 0, nullptr, nullptr, &m_pTexture);
    if (FAILED(result))
    {
        LogRefusal(FormatTemp("its image does not load (error %08lX)", static_cast<unsigned long>(result)));
        return false;
    }
    // The texture's size is added to the manager's loaded-texture total; for the shipped fonts the
    // tests expect 512 x 512 x 4 bytes.
    const uint32_t bytesUsed = CDeviceManager::GetTextureMemorySize(m_pTexture.Get());
    manager->AddLoadedTextureMemory(bytesUsed);
    return true;
}

bool CBinaryFont::LoadFromFile(const std::string& path)
{
    std::vector<char> data;
    // ReadDiskFile is given the 64 MiB cap, and the tests show that a larger file is refused with
    // a log line.
    if (!ReadDiskFile(path, kMaxFontFileBytes, "Font data", data))
        return false;
    return Load(data.data(), data.size());
}

bool CBinaryFont::LoadFromResource(const std::string& name)
{
    const void* data = nullptr;
    size_t size = 0;
    // A missing resource returns false without changing the font.
    if (!FindModuleResource(name.c_str(), MAKEINTRESOURCEA(10), data, size))
        return false;
    return Load(data, size);
}
