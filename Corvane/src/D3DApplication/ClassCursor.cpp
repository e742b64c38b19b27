/*
 * Gives the device the main window's class cursor and makes it visible, so the device shows the
 * same pointer as the window class.
 */
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Graphics/DXUtil.h"

void CD3DApplication::UseClassCursorOnDevice()
{
    const HCURSOR cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrA(m_hMainWindow, GCLP_HCURSOR));
    DXUtil::SetDeviceCursor(m_pd3dDevice, cursor);
    m_pd3dDevice->ShowCursor(TRUE);
}
