// The adapter lines of the start-up log and the video memory figure they report.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/System/SystemInfo.h"
#include "Engine/System/VideoMemory.h"

uint32_t CD3DApplication::GetVideoMemory()
{
    return ChooseVideoMemory(m_nVideoMemory);
}

void CD3DApplication::LogAdapterIdentifier(D3DADAPTER_IDENTIFIER9 identifier)
{
    ::LogAdapterIdentifier(identifier, GetVideoMemory());
}
