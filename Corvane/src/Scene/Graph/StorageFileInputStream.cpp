/*
 * Adapts a storage file to a block-wise input stream. Next reads up to kBlockSize bytes into one
 * reused buffer and hands that buffer out, so a block stays valid only until the next call. BackUp
 * and Skip move the file position and keep the counts of bytes handed out and bytes remaining in
 * step.
 */
#include "Engine/Scene/Graph/StorageFileInputStream.h"

#include <algorithm>

// A negative file size counts as an empty file, so Next fails at once.
StorageFileInputStream::StorageFileInputStream(Storage::IStorageFile* file)
    : m_pFile(file), m_Buffer(kBlockSize, 0), m_iRemaining(std::max(0, file->GetSize()))
{
}

bool StorageFileInputStream::Next(const void** data, int* size)
{
    if (m_iRemaining <= 0)
        return false;
    const int count = std::min(kBlockSize, m_iRemaining);
    // A file that gives fewer bytes than its size said would hand out stale buffer contents.
    if (!m_pFile->Read(m_Buffer.data(), count))
        return false;
    *data = m_Buffer.data();
    *size = count;
    m_iByteCount += count;
    m_iRemaining -= count;
    return true;
}

void StorageFileInputStream::BackUp(int count)
{
    m_pFile->Seek(m_pFile->Tell() - count);
    m_iByteCount -= count;
    m_iRemaining += count;
}

bool StorageFileInputStream::Skip(int count)
{
    // The unsigned compare refuses negative counts and any skip that reaches the end: with 7 bytes
    // left, Skip(7) fails and Skip(6) succeeds.
    if (static_cast<uint32_t>(count) >= static_cast<uint32_t>(m_iRemaining))
        return false;
    m_pFile->Seek(m_pFile->Tell() + count);
    m_iByteCount += count;
    m_iRemaining -= count;
    return true;
}

int64_t StorageFileInputStream::ByteCount() const
{
    return static_cast<int64_t>(static_cast<uint32_t>(m_iByteCount));
}
