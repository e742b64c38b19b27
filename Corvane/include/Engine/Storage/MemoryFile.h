// A storage file over bytes already in memory (a program resource or a pack entry's copy): reads
// copy from the block, GetData hands out a pointer into it. Reads never run past the size.
#pragma once

#include "Engine/Storage/Storage.h"

namespace Storage
{
class CMemoryFile : public IStorageFile
{
public:
    CMemoryFile(const void* data, int size) : m_pData(static_cast<const unsigned char*>(data)), m_iSize(size) {}

    int GetSize() override { return m_iSize; }
    // Copies what the file holds of the count bytes; true only when all of them were there.
    int Read(void* buffer, int count) override;
    int Tell() override { return m_iPosition; }
    void Seek(int position) override { m_iPosition = position; }
    // A pointer into the block itself; null when count bytes from the position run past the end.
    const void* GetData(int count) override;
    void ReleaseData() override {}

protected:
    const unsigned char* m_pData;
    int m_iSize;
    int m_iPosition = 0;
};
}  // namespace Storage
