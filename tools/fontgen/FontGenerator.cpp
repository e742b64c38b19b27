// Writes a binary bitmap font ("fnt0") from a TrueType font: the printable ASCII codes and the
// upper codes 192-255 of one ANSI code page, each glyph a full-height cell of the line height in a
// 512 x 512 atlas, the kerning pairs between them, and the atlas as an embedded 32-bit TGA (white,
// coverage in alpha, top-left origin).
//
//   fontgen <font.ttf> <code page: 1252 or 1251> <output.fnt>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Every glyph cell is this many pixels high, and the font is scaled so its ascender-to-descender
// span fits in it.
constexpr int kLineHeight = 43;
constexpr int kAtlasSize = 512;
constexpr int kTgaHeaderSize = 18;
constexpr int kCellGap = 1;

// Per code page, the most kerning pairs a font carries; the strongest are kept.
const struct
{
    int codePage;
    // Cap on the kerning pairs kept for that code page; main picks the entry by the code page
    // number.
    size_t maxKerningPairs;
} kCodePages[] = {{1252, 670}, {1251, 605}};

// x and y are the cell's top-left corner in the atlas and width is its width in pixels. index is
// FreeType's glyph index, used again for kerning.
struct Glyph
{
    int code = 0;
    FT_UInt index = 0;
    int x = 0;
    int y = 0;
    int width = 0;
};

struct KerningPair
{
    uint16_t first;
    uint16_t second;
    int32_t amount;
};

// Unicode of an upper code (192-255) of the code page: cp1252 keeps Latin-1 there, cp1251 has
// the Cyrillic capitals and small letters in alphabetical order.
uint32_t UpperCodeToUnicode(int codePage, int code)
{
    // Under 1251, code 192 gives U+0410 and code 255 gives U+044F. Under 1252, code 200 stays
    // U+00C8.
    return codePage == 1251 ? 0x0410 + uint32_t(code - 192) : uint32_t(code);
}

std::vector<int> GlyphCodes()
{
    // 95 printable ASCII codes, then 64 upper codes, 159 in all. This order is also the atlas
    // order and the order of the written glyph records.
    std::vector<int> codes;
    for (int code = 32; code <= 126; ++code)
        codes.push_back(code);
    for (int code = 192; code <= 255; ++code)
        codes.push_back(code);
    return codes;
}

void PutInt32(std::vector<uint8_t>& out, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(uint32_t(value) >> (8 * i)));
}

void PutInt16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

int Fail(const std::string& message)
{
    fprintf(stderr, "fontgen: %s\n", message.c_str());
    return 1;
}

class FontWriter
{
public:
    FontWriter(FT_Face face, int codePage, size_t maxKerningPairs)
        : m_Face(face), m_iCodePage(codePage), m_uMaxKerningPairs(maxKerningPairs)
    {
    }

    bool Build(std::string& error)
    {
        const FT_Long unitsHeight = m_Face->ascender - m_Face->descender;
        // Example: 2048 units per em with ascender 1854 and descender -434 is a span of 2288
        // units. 43 * 2048 / 2288 truncates to 38 pixels per em, and the baseline lands at
        // round(1854 * 38 / 2048) = 34.
        const int pixelSize = int(kLineHeight * m_Face->units_per_EM / unitsHeight);
        if (FT_Set_Pixel_Sizes(m_Face, 0, FT_UInt(pixelSize)))
            return (error = "cannot set the pixel size"), false;
        m_iBaseline = int(std::lround(double(m_Face->ascender) * pixelSize / m_Face->units_per_EM));
        m_Atlas.assign(size_t(kAtlasSize) * kAtlasSize, 0);

        int penX = 0;
        int penY = 0;
        for (const int code : GlyphCodes())
        {
            const uint32_t unicode = code < 128 ? uint32_t(code) : UpperCodeToUnicode(m_iCodePage, code);
            Glyph glyph;
            glyph.code = code;
            glyph.index = FT_Get_Char_Index(m_Face, unicode);
            if (FT_Load_Glyph(m_Face, glyph.index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT))
                return (error = "cannot render the glyph of code " + std::to_string(code)), false;
            const FT_GlyphSlot slot = m_Face->glyph;
            // The advance comes in 1/64 pixel, so 1536 rounds to 24 pixels.
            const int advance = int(std::lround(slot->advance.x / 64.0));
            // A bitmap that starts left of the pen is drawn from the cell's left edge, shifted
            // right rather than cut.
            const int left = std::max(0, slot->bitmap_left);
            // The cell is as wide as the advance or the bitmap's right edge, whichever is more,
            // and at least 1 pixel.
            glyph.width = std::max({advance, left + int(slot->bitmap.width), 1});
            // A glyph that would cross the right edge starts a new row. Rows are 44 pixels apart
            // (43 plus the gap).
            if (penX + glyph.width > kAtlasSize)
            {
                penX = 0;
                penY += kLineHeight + kCellGap;
            }
            // Row tops at 0, 44, ..., 440 fit (440 + 43 = 483). A row at 484 would end at 527,
            // past 512, so there are eleven rows.
            if (penY + kLineHeight > kAtlasSize)
                return (error = "the glyphs do not fit into the atlas"), false;
            glyph.x = penX;
            glyph.y = penY;
            Blit(slot, glyph, left);
            penX += glyph.width + kCellGap;
            m_Glyphs.push_back(glyph);
        }
        CollectKerning();
        return true;
    }

    std::vector<uint8_t> Serialise() const
    {
        // 18 header bytes plus 512 * 512 pixels of 4 bytes each: 1048594 bytes.
        const int imageSize = kTgaHeaderSize + kAtlasSize * kAtlasSize * 4;
        std::vector<uint8_t> out = {'f', 'n', 't', '0', '0', 0xCC, 0xCC, 0xCC};
        PutInt32(out, kLineHeight);
        PutInt32(out, kAtlasSize);
        PutInt32(out, kAtlasSize);
        PutInt32(out, imageSize);
        PutInt32(out, int32_t(m_Glyphs.size()));
        PutInt32(out, int32_t(m_Kerning.size()));
        for (const Glyph& glyph : m_Glyphs)
        {
            out.insert(out.end(), {uint8_t(glyph.code), 0xCC, 0xCC, 0xCC});
            // With the code, each record is 32 bytes: two zeros, the cell's x and y, its width,
            // the line height, then the width again.
            for (const int value : {0, 0, glyph.x, glyph.y, glyph.width, kLineHeight, glyph.width})
                PutInt32(out, value);
        }
        for (const KerningPair& pair : m_Kerning)
        {
            PutInt16(out, pair.first);
            PutInt16(out, pair.second);
            PutInt32(out, pair.amount);
        }
        // TGA header: type 2 (uncompressed true colour), then width and height as little-endian
        // 16-bit values, then 32 bits per pixel. Descriptor 0x28 gives 8 alpha bits plus the
        // top-left-origin bit 0x20, matching the atlas's row order.
        const uint8_t tgaHeader[kTgaHeaderSize] = {
            0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
            uint8_t(kAtlasSize & 0xFF), uint8_t(kAtlasSize >> 8), uint8_t(kAtlasSize & 0xFF), uint8_t(kAtlasSize >> 8),
            32, 0x28};
        out.insert(out.end(), tgaHeader, tgaHeader + kTgaHeaderSize);
        // TGA pixels are blue, green, red, alpha, so each pixel is white with the glyph's coverage
        // as its alpha.
        for (const uint8_t coverage : m_Atlas)
            out.insert(out.end(), {0xFF, 0xFF, 0xFF, coverage});
        return out;
    }

    size_t GetKerningCount() const { return m_Kerning.size(); }

private:
    void Blit(const FT_GlyphSlot slot, const Glyph& glyph, int left)
    {
        const FT_Bitmap& bitmap = slot->bitmap;
        for (int row = 0; row < int(bitmap.rows); ++row)
        {
            // The bitmap's top is bitmap_top pixels above the baseline: with the baseline at 34
            // and bitmap_top 30, row 0 lands on cell row 4. Rows outside the cell are dropped.
            const int y = m_iBaseline - slot->bitmap_top + row;
            if (y < 0 || y >= kLineHeight)
                continue;
            for (int column = 0; column < int(bitmap.width); ++column)
            {
                const int x = left + column;
                // Columns past the cell's width are dropped, so a glyph never paints into the next
                // cell.
                if (x >= glyph.width)
                    continue;
                const uint8_t coverage = bitmap.buffer[row * bitmap.pitch + column];
                m_Atlas[size_t(glyph.y + y) * kAtlasSize + size_t(glyph.x + x)] = coverage;
            }
        }
    }

    void CollectKerning()
    {
        // A font without kerning leaves the list empty, and a count of 0 is written.
        if (!FT_HAS_KERNING(m_Face))
            return;
        // Asks FreeType about every ordered pair of the 159 glyphs, 25281 queries. Failed queries
        // and amounts that round to 0 pixels are skipped.
        for (const Glyph& first : m_Glyphs)
        {
            for (const Glyph& second : m_Glyphs)
            {
                FT_Vector delta;
                if (FT_Get_Kerning(m_Face, first.index, second.index, FT_KERNING_DEFAULT, &delta))
                    continue;
                // FT_KERNING_DEFAULT gives a grid-fitted amount in 1/64 pixel, so -128 becomes -2.
                const int32_t amount = int32_t(std::lround(delta.x / 64.0));
                if (amount != 0)
                    m_Kerning.push_back({uint16_t(first.code), uint16_t(second.code), amount});
            }
        }
        // The strongest pairs matter most; the rest are dropped, and the kept ones stay in code order.
        std::stable_sort(m_Kerning.begin(), m_Kerning.end(), [](const KerningPair& a, const KerningPair& b) {
            // Sorts by falling magnitude. The stable sort keeps pairs of equal strength in the
            // code order the loops made, so which pairs survive the cut does not vary.
            return std::abs(a.amount) > std::abs(b.amount);
        });
        // Example: a cp1251 font with 700 non-zero pairs keeps its 605 strongest.
        if (m_Kerning.size() > m_uMaxKerningPairs)
            m_Kerning.resize(m_uMaxKerningPairs);
        std::sort(m_Kerning.begin(), m_Kerning.end(), [](const KerningPair& a, const KerningPair& b) {
            // The kept pairs are written ordered by first code, then second code.
            return a.first != b.first ? a.first < b.first : a.second < b.second;
        });
    }

    FT_Face m_Face;
    int m_iCodePage;
    size_t m_uMaxKerningPairs;
    int m_iBaseline = 0;
    std::vector<uint8_t> m_Atlas;
    std::vector<Glyph> m_Glyphs;
    std::vector<KerningPair> m_Kerning;
};
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return Fail("usage: fontgen <font.ttf> <code page: 1252 or 1251> <output.fnt>");
    // atoi gives 0 for text that is not a number, which matches no entry and ends as an
    // unsupported code page.
    const int codePage = atoi(argv[2]);
    const auto* entry = std::find_if(std::begin(kCodePages), std::end(kCodePages),
                                     [codePage](const auto& e) { return e.codePage == codePage; });
    if (entry == std::end(kCodePages))
        return Fail(std::string("unsupported code page ") + argv[2]);

    FT_Library library;
    if (FT_Init_FreeType(&library))
        return Fail("cannot start FreeType");
    FT_Face face;
    if (FT_New_Face(library, argv[1], 0, &face))
        return Fail(std::string("cannot open the font ") + argv[1]);

    // The writer reads the face, so the face and the library are released only after Build and
    // Serialise.
    FontWriter writer(face, codePage, entry->maxKerningPairs);
    std::string error;
    if (!writer.Build(error))
        return Fail(error);
    const std::vector<uint8_t> bytes = writer.Serialise();
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // The bytes go to a .tmp name that is renamed at the end, so the output name appears only
    // after a full write and close.
    const std::string temporary = std::string(argv[3]) + ".tmp";
    FILE* file = fopen(temporary.c_str(), "wb");
    if (!file)
        return Fail(std::string("cannot create ") + temporary);
    const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (fclose(file) != 0 || !written || rename(temporary.c_str(), argv[3]) != 0)
        return Fail(std::string("cannot write ") + argv[3]);
    printf("fontgen: %s, %zu bytes, %zu kerning pairs\n", argv[3], bytes.size(), writer.GetKerningCount());
    return 0;
}
