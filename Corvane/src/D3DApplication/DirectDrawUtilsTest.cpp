/*
 * Tests the DirectDraw helpers against in-memory fakes. It covers the bit and clamp helpers,
 * colour control steps through a recording colour control, and surface descriptions captured by a
 * fake DirectDraw. It also covers overlay format fallback, caps and pixel-format decoding, and the
 * 24-bit bitmap writer using real GDI objects in a temporary folder. Table cases build fresh
 * fakes, so their call counts start at zero.
 */
#include "Engine/D3DApplication/DirectDrawUtils.h"
#include "FakeDirectDraw.h"
#include "LogCapture.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
TEST(DirectDrawUtilsTest, BitHelpers)
{
    struct Case
    {
        uint32_t value;
        uint32_t mask;
        bool hasAll;
    };
    // A zero mask is satisfied by any value, including zero.
    const Case masks[] = {{0x0C, 0x04, true}, {0x04, 0x0C, false}, {0, 0, true}, {0x1234, 0, true}, {0xFF, 0xFF, true}};
    for (const Case& c : masks)
        EXPECT_EQ(c.hasAll, HasAllBits(c.value, c.mask)) << std::hex << c.value << " " << c.mask;

    // 0 and 1 both give 0, so an empty mask and a mask starting at bit 0 report the same shift.
    const std::pair<uint32_t, uint32_t> lowest[] = {{0, 0}, {1, 0}, {0x80000000u, 31}, {0x00FF0000, 16}, {0x0C, 2}};
    for (const auto& c : lowest)
        EXPECT_EQ(c.second, LowestSetBit(c.first)) << std::hex << c.first;
    const std::pair<uint32_t, uint32_t> counts[] = {{0, 0}, {0xFFFFFFFFu, 32}, {0x0000F800, 5}, {0x80000001u, 2}};
    for (const auto& c : counts)
        EXPECT_EQ(c.second, CountSetBits(c.first)) << std::hex << c.first;

    // Clamped to 0..100: -15000 rises to 0 and 101 drops to 100, while the bounds themselves stay.
    const std::pair<LONG, LONG> clamps[] = {{-15000, 0}, {0, 0}, {7, 7}, {100, 100}, {101, 100}};
    for (const auto& c : clamps)
    {
        LONG value = c.first;
        ClampToRange(&value, 100);
        EXPECT_EQ(c.second, value) << c.first;
    }
}

// A colour control with set values that records what is set.
class CFakeColorControl : public IDirectDrawColorControl
{
public:
    // What GetColorControls hands out.
    DDCOLORCONTROL Values = {};
    // A copy of the last values passed to SetColorControls.
    DDCOLORCONTROL LastSet = {};
    int nSetCalls = 0;

    // Reference counts are fixed and nothing is deleted, because the fake lives on the stack.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetColorControls(LPDDCOLORCONTROL values) override
    {
        // A wrong dwSize is refused, so the test catches a caller that does not set it.
        if (values->dwSize != sizeof(DDCOLORCONTROL))
            return DDERR_INVALIDPARAMS;
        *values = Values;
        values->dwSize = sizeof(DDCOLORCONTROL);
        return DD_OK;
    }
    HRESULT STDMETHODCALLTYPE SetColorControls(LPDDCOLORCONTROL values) override
    {
        ++nSetCalls;
        LastSet = *values;
        return DD_OK;
    }
};

TEST(DirectDrawUtilsTest, ColorControlStepsStayWithinTheirRanges)
{
    struct Case
    {
        DWORD type;
        LONG DDCOLORCONTROL::*value;
        LONG start;
        int step;
        LONG expected;
    };
    // The expected values follow the step table. Brightness 9950 + 100 clamps to 10000, and
    // contrast 10000 + 60 x 200 = 22000 clamps to 20000. Saturation 100 - 200 clamps to 0, hue 0 +
    // 5 x 1.8 = 9, gamma 3 - 5 clamps to 0, and sharpness 5 + 100 / 10 = 15 clamps to 10.
    const Case cases[] = {
        {DDCOLOR_BRIGHTNESS, &DDCOLORCONTROL::lBrightness, 5000, -200, 0},
        {DDCOLOR_BRIGHTNESS, &DDCOLORCONTROL::lBrightness, 5000, 3, 5300},
        {DDCOLOR_BRIGHTNESS, &DDCOLORCONTROL::lBrightness, 9950, 1, 10000},
        {DDCOLOR_CONTRAST, &DDCOLORCONTROL::lContrast, 10000, 60, 20000},
        {DDCOLOR_CONTRAST, &DDCOLORCONTROL::lContrast, 10000, -1, 9800},
        {DDCOLOR_HUE, &DDCOLORCONTROL::lHue, 0, 5, 9},
        {DDCOLOR_HUE, &DDCOLORCONTROL::lHue, 10, -1, 8},
        {DDCOLOR_HUE, &DDCOLORCONTROL::lHue, 0, -200, -360},
        {DDCOLOR_SATURATION, &DDCOLORCONTROL::lSaturation, 100, -1, 0},
        {DDCOLOR_SHARPNESS, &DDCOLORCONTROL::lSharpness, 5, 25, 7},
        {DDCOLOR_SHARPNESS, &DDCOLORCONTROL::lSharpness, 5, -9, 5},
        {DDCOLOR_SHARPNESS, &DDCOLORCONTROL::lSharpness, 5, 100, 10},
        {DDCOLOR_GAMMA, &DDCOLORCONTROL::lGamma, 3, -1, 0},
        {DDCOLOR_GAMMA, &DDCOLORCONTROL::lGamma, 499, 1, 500},
    };
    for (const Case& c : cases)
    {
        CFakeColorControl control;
        // The reported flags stay fixed, so the return value must equal them for every type
        // changed.
        control.Values.dwFlags = DDCOLOR_BRIGHTNESS | DDCOLOR_CONTRAST | DDCOLOR_HUE;
        control.Values.*(c.value) = c.start;
        EXPECT_EQ(control.Values.dwFlags, AdjustColorControl(&control, c.type, c.step));
        ASSERT_EQ(1, control.nSetCalls) << c.type;
        EXPECT_EQ(c.expected, control.LastSet.*(c.value)) << c.type << " from " << c.start << " by " << c.step;
        // Only the requested control's flag goes back to the driver.
        EXPECT_EQ(c.type, control.LastSet.dwFlags);
    }

    // A step or a type of 0 only asks which controls the driver has.
    CFakeColorControl control;
    // Gamma as the only reported flag shows that the return value is the driver's list, not the
    // requested type.
    control.Values.dwFlags = DDCOLOR_GAMMA;
    EXPECT_EQ(DWORD(DDCOLOR_GAMMA), AdjustColorControl(&control, DDCOLOR_BRIGHTNESS, 0));
    EXPECT_EQ(DWORD(DDCOLOR_GAMMA), AdjustColorControl(&control, 0, 4));
    EXPECT_EQ(0, control.nSetCalls);
    // An unknown type changes no value.
    control.Values.lBrightness = 77;
    // The call still writes back, so LastSet holds the brightness that was read from Values.
    AdjustColorControl(&control, 0x4000, 4);
    EXPECT_EQ(77, control.LastSet.lBrightness);
}

std::string ReadFile(const std::string& path)
{
    // A missing file gives an empty string.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

template <typename T>
T ReadAt(const std::string& bytes, size_t offset)
{
    T value;
    // memcpy reads fields at unaligned offsets; values come out in host byte order.
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

TEST(DirectDrawUtilsTest, BitmapRowsArePaddedToFourBytes)
{
    // One pixel takes 3 bytes, padded to 4; 4 pixels take 12 exactly; 5 pixels take 15, padded to
    // 16; 0 stays 0.
    const std::pair<uint32_t, uint32_t> rows[] = {{1, 4}, {4, 12}, {5, 16}, {640, 1920}, {0, 0}};
    for (const auto& c : rows)
        EXPECT_EQ(c.second, BitmapRowLength(c.first)) << c.first;

    const CTestFolder folder("BitmapWriter");
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 5, 3);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            SetPixel(memory, x, y, RGB(10 * x, 20 * y, 200));
    // The bitmap is deselected from the memory DC before SaveBitmapToFile reads it with GetDIBits.
    SelectObject(memory, previous);

    const std::string path = folder.GetPath() + "\\frame.bmp";
    SaveBitmapToFile(path.c_str(), memory, bitmap, 5, 3);
    const std::string bytes = ReadFile(path);
    // 54 header bytes plus three rows of 16.
    ASSERT_EQ(54u + 16 * 3, bytes.size());
    EXPECT_EQ(0x4D42, ReadAt<uint16_t>(bytes, 0));
    // The offsets follow the file header and then the info header: size at 2, data offset at 10,
    // info size at 14, width at 18, height at 22, bit count at 28 and image size at 34.
    EXPECT_EQ(54u + 48, ReadAt<uint32_t>(bytes, 2));
    EXPECT_EQ(54u, ReadAt<uint32_t>(bytes, 10));
    EXPECT_EQ(40u, ReadAt<uint32_t>(bytes, 14));
    EXPECT_EQ(5, ReadAt<int32_t>(bytes, 18));
    EXPECT_EQ(3, ReadAt<int32_t>(bytes, 22));
    EXPECT_EQ(24, ReadAt<uint16_t>(bytes, 28));
    EXPECT_EQ(48u, ReadAt<uint32_t>(bytes, 34));
    // Rows bottom-up: the first stored row is the picture's last (y = 2), blue, green, red.
    EXPECT_EQ(200, uint8_t(bytes[54 + 3 * 4]));
    EXPECT_EQ(40, uint8_t(bytes[54 + 3 * 4 + 1]));
    EXPECT_EQ(40, uint8_t(bytes[54 + 3 * 4 + 2]));
    // The row holds 15 data bytes, so byte 15 is its single padding byte.
    EXPECT_EQ(0, bytes[54 + 15]) << "row padding";

    // Nothing is written for a bitmap that cannot be read or a file that cannot be made.
    const std::string missing = folder.GetPath() + "\\none.bmp";
    // A null bitmap makes GetDIBits fail, so the function returns before creating the file.
    SaveBitmapToFile(missing.c_str(), memory, nullptr, 5, 3);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(missing.c_str()));
    // The folder does not exist, so fopen fails and the call must simply return.
    SaveBitmapToFile((folder.GetPath() + "\\no\\such\\folder.bmp").c_str(), memory, bitmap, 5, 3);

    // The bitmap is deleted after being deselected, then the memory DC is deleted and the screen
    // DC released.
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

TEST(DirectDrawUtilsTest, SurfaceDescriptionsFollowTheOptions)
{
    struct Case
    {
        uint32_t options;
        uint32_t width;
        uint32_t height;
        uint8_t backBuffers;
        DWORD flags;
        DWORD caps;
        DWORD mipLevels;
    };
    constexpr DWORD kSized = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    // 256 x 256 halves down to 2 for 8 levels, 2 x 2 stays at 1, and 512 x 64 counts from the
    // smaller side, 64, for 6. The mip option without the texture option adds nothing. A primary
    // surface drops its size, and without the chain option it also drops its back-buffer count.
    const Case cases[] = {
        {kSurfaceTexture | kSurfaceMipChain, 256, 256, 0, kSized | DDSD_MIPMAPCOUNT,
         DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX, 8},
        {kSurfaceTexture | kSurfaceMipChain, 2, 2, 0, kSized | DDSD_MIPMAPCOUNT,
         DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX, 1},
        {kSurfaceTexture | kSurfaceMipChain, 512, 64, 0, kSized | DDSD_MIPMAPCOUNT,
         DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX, 6},
        {kSurfaceMipChain, 256, 256, 0, kSized, 0, 0},
        {kSurfacePrimary, 100, 100, 2, DDSD_CAPS, DDSCAPS_PRIMARYSURFACE, 0},
        {kSurfacePrimary | kSurfacePrimaryChain, 0, 0, 2, DDSD_CAPS | DDSD_BACKBUFFERCOUNT,
         DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 0},
        {kSurfaceOverlayChain, 320, 240, 1, kSized | DDSD_BACKBUFFERCOUNT, 0x4098, 0},
        {kSurface3DDevice | kSurfaceSystemMemory, 8, 8, 0, kSized, DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY, 0},
        {kSurfacePalettised, 16, 16, 0, kSized | DDSD_PIXELFORMAT, 0, 0},
    };
    for (const Case& c : cases)
    {
        CFakeDirectDraw directDraw;
        IDirectDrawSurface7* surface = nullptr;
        ASSERT_EQ(DD_OK, CreateDirectDrawSurface(&directDraw, c.width, c.height, c.options, c.backBuffers, nullptr,
                                                 &surface));
        ASSERT_EQ(1u, directDraw.GetCreateCalls().size());
        const DDSURFACEDESC2& desc = directDraw.GetCreateCalls()[0];
        EXPECT_EQ(sizeof(DDSURFACEDESC2), desc.dwSize);
        EXPECT_EQ(c.flags, desc.dwFlags) << std::hex << c.options;
        EXPECT_EQ(c.caps, desc.ddsCaps.dwCaps) << std::hex << c.options;
        EXPECT_EQ(c.mipLevels, desc.dwMipMapCount) << std::hex << c.options;
        // The back-buffer count and width are checked only where the flags say they are present.
        if (desc.dwFlags & DDSD_BACKBUFFERCOUNT)
        {
            EXPECT_EQ(c.backBuffers, desc.dwBackBufferCount);
        }
        if (desc.dwFlags & DDSD_WIDTH)
        {
            EXPECT_EQ(c.width, desc.dwWidth);
        }
        if (c.options & kSurfacePalettised)
        {
            EXPECT_EQ(DWORD(DDPF_RGB | DDPF_PALETTEINDEXED8), desc.ddpfPixelFormat.dwFlags);
        }
    }

    // A given pixel format wins over the palettised one, and 0x80 clears the new surface.
    CFakeDirectDraw directDraw;
    DDPIXELFORMAT format = {};
    format.dwSize = sizeof(format);
    format.dwFlags = DDPF_RGB;
    format.dwRGBBitCount = 16;
    IDirectDrawSurface7* surface = nullptr;
    ASSERT_EQ(DD_OK, CreateDirectDrawSurface(&directDraw, 4, 4, kSurfacePalettised | kSurfaceClear, 0, &format,
                                             &surface));
    // The explicit 16-bit format replaces the 8-bit palettised one.
    EXPECT_EQ(16u, directDraw.GetCreateCalls()[0].ddpfPixelFormat.dwRGBBitCount);
    EXPECT_EQ(1, static_cast<CFakeDirectDrawSurface*>(surface)->nFillCalls);
}

TEST(DirectDrawUtilsTest, OverlaySurfaceTakesTheFirstFormatTheDriverAccepts)
{
    CFakeDirectDraw directDraw;
    // Only YUY2 is accepted, so UYVY is tried first and refused, and the second creation succeeds.
    directDraw.AcceptOverlayFormat("YUY2");
    IDirectDrawSurface7* surface = nullptr;
    DDPIXELFORMAT format = {};
    EXPECT_EQ(kOverlayYuy2, CreateOverlaySurface(&directDraw, 8, 4, &surface, &format));
    EXPECT_EQ(OverlayFourCC(kOverlayYuy2), format.dwFourCC);
    ASSERT_EQ(2u, directDraw.GetCreateCalls().size());
    EXPECT_EQ(MAKEFOURCC('U', 'Y', 'V', 'Y'), directDraw.GetCreateCalls()[0].ddpfPixelFormat.dwFourCC);
    EXPECT_EQ(DWORD(0x1027), directDraw.GetCreateCalls()[1].dwFlags);
    EXPECT_EQ(DWORD(0x4098), directDraw.GetCreateCalls()[1].ddsCaps.dwCaps);
    EXPECT_EQ(1, directDraw.GetOverlay()->nFillCalls);

    // With no format accepted, every attempt fails, giving -1 and the log line.
    CFakeDirectDraw refusing;
    const CLogCapture log;
    EXPECT_EQ(-1, CreateOverlaySurface(&refusing, 8, 4, &surface, nullptr));
    EXPECT_TRUE(log.Contains("Error while creating overlay no overlay formats support.\n")) << log.Text();
}

TEST(DirectDrawUtilsTest, CapsAndPixelFormatQueries)
{
    CFakeDirectDraw directDraw;
    // Only colour control, the stretch limits and the alignment are set here; the expected
    // overlay, stretch and destination-key results come from the fake's own caps.
    directDraw.Caps().dwCaps2 = DDCAPS2_COLORCONTROLOVERLAY;
    directDraw.Caps().dwMinOverlayStretch = 500;
    directDraw.Caps().dwMaxOverlayStretch = 20000;
    directDraw.Caps().dwAlignSizeDest = 8;
    OverlayCaps caps = {};
    ASSERT_EQ(DD_OK, GetOverlayCaps(&directDraw, &caps));
    EXPECT_TRUE(caps.bOverlay);
    EXPECT_TRUE(caps.bStretch);
    EXPECT_TRUE(caps.bDestColorKey);
    EXPECT_FALSE(caps.bSourceColorKey);
    EXPECT_TRUE(caps.bColorControl);
    EXPECT_FALSE(caps.bFourCCCopy);
    EXPECT_FLOAT_EQ(0.5f, caps.fMinStretch);
    EXPECT_FLOAT_EQ(20.0f, caps.fMaxStretch);
    EXPECT_EQ(8u, caps.uAlignSizeDest);

    SurfaceFormat format;
    ASSERT_EQ(DD_OK, GetSurfacePixelFormat(directDraw.GetPrimary(), &format));
    // The expected decoding fits 8-bit red, green and blue masks at bits 16, 8 and 0, no alpha
    // mask, and 32 bits per pixel.
    const uint8_t shifts[4] = {16, 8, 0, 0};
    const uint8_t masks[4] = {255, 255, 255, 0};
    const uint8_t losses[4] = {0, 0, 0, 8};
    for (int channel = 0; channel < 4; ++channel)
    {
        EXPECT_EQ(shifts[channel], format.Shift[channel]) << channel;
        EXPECT_EQ(masks[channel], format.ValueMask[channel]) << channel;
        EXPECT_EQ(losses[channel], format.Loss[channel]) << channel;
    }
    EXPECT_EQ(4u, format.uBytesPerPixel);
}
}  // namespace
