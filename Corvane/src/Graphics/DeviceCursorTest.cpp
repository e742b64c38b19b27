// A window cursor becomes the device cursor: the image, its transparency and the hotspot.
#include "Engine/Graphics/DXUtil.h"

#include "RecordingDevice.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The cursor's side in texels; each monochrome plane row takes kSize / 8 = 4 bytes.
constexpr int kSize = 32;

// Makes real scratch surfaces (on the test device) and keeps what the cursor was set to.
class CCursorDevice : public CRecordingDevice
{
public:
    // m_pReal is not owned and must outlive this device.
    explicit CCursorDevice(IDirect3DDevice9* pReal) : m_pReal(pReal) {}

    // The recording base is asked first, so a result set for this method fails the call before any
    // surface exists. Otherwise the test device makes a real scratch surface that SetDeviceCursor
    // can lock.
    HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                          IDirect3DSurface9** ppSurface, HANDLE* pShared) override
    {
        const HRESULT hr = CRecordingDevice::CreateOffscreenPlainSurface(width, height, format, pool, ppSurface, pShared);
        if (FAILED(hr))
            return hr;
        return m_pReal->CreateOffscreenPlainSurface(width, height, format, pool, ppSurface, pShared);
    }

    HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT x, UINT y, IDirect3DSurface9* pSurface) override
    {
        // Both are reset first, so a surface that cannot be read leaves an empty image of width 0.
        m_HotSpot = {static_cast<LONG>(x), static_cast<LONG>(y)};
        m_Image = CTestImage{};
        D3DSURFACE_DESC desc;
        D3DLOCKED_RECT locked;
        if (pSurface && SUCCEEDED(pSurface->GetDesc(&desc)) && SUCCEEDED(pSurface->LockRect(&locked, nullptr, 0)))
        {
            m_Image.uWidth = desc.Width;
            m_Image.uHeight = desc.Height;
            // Rows are copied one at a time because Pitch can be wider than Width * 4 bytes.
            for (UINT row = 0; row < desc.Height; ++row)
            {
                const auto* const pRow = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                           row * locked.Pitch);
                m_Image.Pixels.insert(m_Image.Pixels.end(), pRow, pRow + desc.Width);
            }
            pSurface->UnlockRect();
        }
        // The base records the call and returns its result, which may be one set through
        // SetResult.
        return CRecordingDevice::SetCursorProperties(x, y, pSurface);
    }

    POINT m_HotSpot{};
    CTestImage m_Image;

private:
    IDirect3DDevice9* m_pReal;
};

// 1 bit a pixel, rows of 4 bytes; the bit of (x, y) set when pick(x, y).
template <typename Pick>
std::vector<uint8_t> MonochromePlane(Pick pick)
{
    // There are kSize * kSize bits, most significant first: x = 10, y = 1 sets bit 0x20 of byte 1
    // * 4 + 1 = 5.
    std::vector<uint8_t> plane(kSize * kSize / 8, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (pick(x, y))
                plane[y * kSize / 8 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return plane;
}

class DeviceCursor : public CTestDeviceFixture
{
};
}

TEST_F(DeviceCursor, MonochromeCursorKeepsItsHalvesApart)
{
    // Left half transparent (AND 1, XOR 0), top right white, bottom right black.
    const std::vector<uint8_t> andPlane = MonochromePlane([](int x, int) { return x < kSize / 2; });
    const std::vector<uint8_t> xorPlane = MonochromePlane([](int x, int y) { return x >= kSize / 2 && y < kSize / 2; });
    // Given both planes, the cursor has no colour bitmap and a mask 2 * kSize rows tall; its
    // hotspot is (3, 5).
    HCURSOR hCursor = CreateCursor(GetModuleHandleA(nullptr), 3, 5, kSize, kSize, andPlane.data(), xorPlane.data());
    ASSERT_NE(nullptr, hCursor);

    CCursorDevice device(Device());
    ASSERT_EQ(S_OK, DXUtil::SetDeviceCursor(&device, hCursor));
    DestroyCursor(hCursor);

    ASSERT_EQ(static_cast<UINT>(kSize), device.m_Image.uWidth);
    ASSERT_EQ(static_cast<UINT>(kSize), device.m_Image.uHeight) << "the image is half the mask's height";
    EXPECT_EQ(3, device.m_HotSpot.x);
    EXPECT_EQ(5, device.m_HotSpot.y);
    struct SCase
    {
        uint32_t x, y, uExpected;
    };
    // The left half is masked and reads 0. On the right, rows above 16 have their XOR bit set and
    // read opaque white. Below row 16 neither plane is set, which gives opaque black.
    const SCase cases[] = {{2, 2, 0}, {10, 30, 0}, {20, 3, 0xFFFFFFFFu}, {31, 15, 0xFFFFFFFFu},
                           {20, 16, 0xFF000000u}, {31, 31, 0xFF000000u}};
    for (const SCase& c : cases)
        EXPECT_EQ(c.uExpected, device.m_Image.Pixel(c.x, c.y)) << c.x << "," << c.y;
}

TEST_F(DeviceCursor, ColourCursorTakesItsColoursOpaque)
{
    // Colours: red at the top, blue at the bottom; the mask hides the leftmost 4 columns.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kSize;
    // A negative height makes row 0 the top, so rows above 16 are red.
    info.bmiHeader.biHeight = -kSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HBITMAP hColor = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    ASSERT_NE(nullptr, hColor);
    auto* const pPixels = static_cast<uint32_t*>(pBits);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            pPixels[y * kSize + x] = y < kSize / 2 ? 0x00FF0000u : 0x000000FFu;
    GdiFlush();
    const std::vector<uint8_t> maskPlane = MonochromePlane([](int x, int) { return x < 4; });
    HBITMAP hMask = CreateBitmap(kSize, kSize, 1, 1, maskPlane.data());
    // FALSE marks a cursor, with its hotspot at (7, 9).
    ICONINFO iconInfo{FALSE, 7, 9, hMask, hColor};
    HCURSOR hCursor = CreateIconIndirect(&iconInfo);
    // The cursor keeps its own copies of the bitmaps, so these can be deleted at once.
    DeleteObject(hMask);
    DeleteObject(hColor);
    ASSERT_NE(nullptr, hCursor);

    CCursorDevice device(Device());
    ASSERT_EQ(S_OK, DXUtil::SetDeviceCursor(&device, hCursor));
    DestroyCursor(hCursor);

    ASSERT_EQ(static_cast<UINT>(kSize), device.m_Image.uHeight);
    EXPECT_EQ(7, device.m_HotSpot.x);
    EXPECT_EQ(9, device.m_HotSpot.y);
    // (1, 1) lies in the four masked columns; the other two points are red and blue with alpha
    // 0xFF added.
    EXPECT_EQ(0u, device.m_Image.Pixel(1, 1));
    EXPECT_EQ(0xFFFF0000u, device.m_Image.Pixel(10, 2));
    EXPECT_EQ(0xFF0000FFu, device.m_Image.Pixel(10, 30));
}

TEST_F(DeviceCursor, FailingDeviceCallsAreTheResult)
{
    // A shared system cursor, so it is never destroyed here.
    HCURSOR hArrow = LoadCursor(nullptr, IDC_ARROW);
    struct SCase
    {
        const char* pMethod;
        HRESULT hr;
    };
    // Each case fails one method, and that failing result must come back unchanged.
    const SCase cases[] = {{"CreateOffscreenPlainSurface", D3DERR_OUTOFVIDEOMEMORY},
                           {"SetCursorProperties", D3DERR_INVALIDCALL}};
    for (const SCase& c : cases)
    {
        // A fresh device for each case, so only one failure is set at a time.
        CCursorDevice device(Device());
        device.SetResult(c.pMethod, c.hr);
        EXPECT_EQ(c.hr, DXUtil::SetDeviceCursor(&device, hArrow)) << c.pMethod;
    }
    // Called on the test device itself, without the wrapper, the same cursor succeeds.
    EXPECT_EQ(S_OK, DXUtil::SetDeviceCursor(Device(), hArrow)) << "the real device takes the arrow";
}
