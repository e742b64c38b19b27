/*
 * Serves a byte block held in memory as a storage file. Read copies what is left, up to count, and
 * answers 1 only for a complete read, while GetData points straight into the block without
 * copying.
 */
#include "Engine/Storage/MemoryFile.h"

#include <cstring>

namespace Storage
{
namespace
{
int BytesLeft(int size, int position)
{
    return position >= 0 && position < size ? size - position : 0;
}
}  // namespace

int CMemoryFile::Read(void* buffer, int count)
{
    // A zero count counts as complete and answers 1; a negative count answers 0.
    if (count <= 0)
        return count == 0;
    const int copied = count < BytesLeft(m_iSize, m_iPosition) ? count : BytesLeft(m_iSize, m_iPosition);
    if (copied > 0)
        memcpy(buffer, m_pData + m_iPosition, static_cast<size_t>(copied));
    m_iPosition += copied;
    return copied == count;
}

const void* CMemoryFile::GetData(int count)
{
    if (count < 0 || m_iPosition < 0 || m_iPosition > m_iSize || count > m_iSize - m_iPosition)
        return nullptr;
    return m_pData + m_iPosition;
}
}  // namespace Storage
