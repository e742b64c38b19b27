// A memory device context with a bitmap selected into it; both are given back when the object goes
// or is reset.
#pragma once

#include <windows.h>

class CMemoryBitmap
{
public:
    CMemoryBitmap() = default;
    ~CMemoryBitmap() { Reset(); }
    CMemoryBitmap(const CMemoryBitmap&) = delete;
    CMemoryBitmap& operator=(const CMemoryBitmap&) = delete;

    // A context compatible with reference, with the given bitmap (which the object owns from now on,
    // whatever the result) selected into it. False, and nothing kept, when a part fails.
    bool Create(HDC reference, HBITMAP bitmap);
    void Reset();

    HDC Dc() const { return m_hDC; }
    HBITMAP Bitmap() const { return m_hBitmap; }

private:
    HDC m_hDC = nullptr;
    HBITMAP m_hBitmap = nullptr;
};
