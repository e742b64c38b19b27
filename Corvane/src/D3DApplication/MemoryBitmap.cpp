#include "Engine/D3DApplication/MemoryBitmap.h"

bool CMemoryBitmap::Create(HDC reference, HBITMAP bitmap)
{
    Reset();
    m_hBitmap = bitmap;
    m_hDC = CreateCompatibleDC(reference);
    if (m_hDC && m_hBitmap)
    {
        const HGDIOBJ previous = SelectObject(m_hDC, m_hBitmap);
        if (previous != nullptr && previous != HGDI_ERROR)
            return true;
    }
    Reset();
    return false;
}

void CMemoryBitmap::Reset()
{
    // The context goes first, so the bitmap is no longer selected when it is deleted.
    if (m_hDC)
        DeleteDC(m_hDC);
    if (m_hBitmap)
        DeleteObject(m_hBitmap);
    m_hDC = nullptr;
    m_hBitmap = nullptr;
}
