// Feeds one storage file to the protocol-buffer parser in blocks of up to 10 MiB, read one after
// another into one reused buffer. The file is not owned: whoever opened it closes it after the
// stream (and any coded stream on it) is gone, since ending a coded stream may back the file up.
#pragma once

#include "Engine/Storage/Storage.h"

#include <google/protobuf/io/zero_copy_stream.h>

#include <cstdint>
#include <vector>

class StorageFileInputStream : public google::protobuf::io::ZeroCopyInputStream
{
public:
    static constexpr int kBlockSize = 10485760;

    // The file is expected at its start; its size is taken once, here.
    explicit StorageFileInputStream(Storage::IStorageFile* file);

    // Hands out the next block; false when nothing remains or the file cannot be read.
    bool Next(const void** data, int* size) override;
    // Gives back the last count bytes of the last block (at most that block).
    void BackUp(int count) override;
    // False without moving when count is not less than the bytes that remain.
    bool Skip(int count) override;
    int64_t ByteCount() const override;

private:
    Storage::IStorageFile* m_pFile;
    std::vector<char> m_Buffer;
    int32_t m_iByteCount = 0;
    int32_t m_iRemaining = 0;
};
