/*
 * Checks the scene pack size limit without any real file. A storage answers names like
 * "100MiB.sss" with a file whose bytes are made up on each Read as a run of 1 MiB metadata
 * records. Packs of 100 and 640 MiB must parse and keep one record's text, while 641 MiB must be
 * refused with the limit in the log.
 */
#include "Engine/Scene/Graph/Scene.h"

#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Log.h"
#include "Scene.pb.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
constexpr int kMiB = 1048576;
// Each record is one 1 MiB Scene.metadata field (tag, three-byte length, text); a later record
// replaces the earlier one, so the parser holds one record however long the pack is.
constexpr int kRecordSize = kMiB;
// Four bytes of each record are the field tag and the three length bytes, leaving the rest for
// text.
constexpr int kTextSize = kRecordSize - 4;
const unsigned char kRecordHead[4] = {
    7 << 3 | 2,
    static_cast<unsigned char>((kTextSize & 0x7F) | 0x80),
    static_cast<unsigned char>(((kTextSize >> 7) & 0x7F) | 0x80),
    static_cast<unsigned char>(kTextSize >> 14),
};

// A pack of any size made up as it is read.
class CRecordFile : public Storage::IStorageFile
{
public:
    explicit CRecordFile(int size) : m_iSize(size) {}

    int GetSize() override { return m_iSize; }
    // Bytes come from the position alone: a byte within the first four of a record is taken from
    // kRecordHead, and any other byte is 'x'. Reading 6 bytes from position 1048574 gives two 'x',
    // then the four head bytes of the next record.
    int Read(void* buffer, int count) override
    {
        auto* out = static_cast<unsigned char*>(buffer);
        const int start = m_iPosition;
        const int end = std::min(m_iSize, start + count);
        while (m_iPosition < end)
        {
            const int inRecord = m_iPosition % kRecordSize;
            const int run = std::min(end - m_iPosition, kRecordSize - inRecord);
            for (int i = 0; i < run; ++i)
                out[i] = inRecord + i < 4 ? kRecordHead[inRecord + i] : 'x';
            out += run;
            m_iPosition += run;
        }
        // A read that reaches past the end fills what it can and returns 0; only a full read
        // returns 1.
        return end - start == count;
    }
    int Tell() override { return m_iPosition; }
    void Seek(int position) override { m_iPosition = position; }
    const void* GetData(int) override { return nullptr; }
    void ReleaseData() override {}

private:
    int m_iSize;
    int m_iPosition = 0;
};

// Opens "<n>MiB.sss" as a record pack of n MiB.
class CRecordStorage : public Storage::IStorage
{
public:
    Storage::IStorageFile* Open(const char* name) override
    {
        int megabytes = 0;
        char rest[8] = {};
        // "%dMiB%7s" must fill both fields and the rest must be exactly ".sss"; "100MiB.sss" gives
        // 100.
        if (sscanf(name, "%dMiB%7s", &megabytes, rest) != 2 || strcmp(rest, ".sss") != 0)
            return nullptr;
        return new CRecordFile(megabytes * kMiB);
    }
    void Close(Storage::IStorageFile* file) override { delete file; }
    bool FindFiles(const char*, std::vector<std::string>*) override { return false; }
};

void AddRecordStorage()
{
    static CRecordStorage storage;
    // The static flag makes the storage join the main storage once, however many tests call this.
    static const bool added = [] {
        Storage::GetMainStorage()->AddStorage(&storage, false);
        return true;
    }();
    (void)added;
}
}  // namespace

TEST(ScenePackLimit, PacksParseUpTo640MiB)
{
    AddRecordStorage();
    Scene scene;
    const struct
    {
        const char* name;
        bool parsed;
    } cases[] = {
        {"100MiB.sss", true},   // beyond the runtime's own default of 64 MiB
        {"640MiB.sss", true},
        {"641MiB.sss", false},  // refused before it is read
    };
    for (const auto& c : cases)
    {
        const CLogCapture log;
        scene.ParseScenePack(c.name);
        EXPECT_EQ(c.parsed, scene.FindParsedPack(c.name) != nullptr) << c.name;
        const bool failed = log.Text().find(std::string("FAILED to parse scene file: ") + c.name) != std::string::npos;
        EXPECT_EQ(!c.parsed, failed) << c.name;
        // 671088640 bytes is 640 MiB, the largest size in the cases that still parses.
        EXPECT_EQ(!c.parsed, log.Contains("bytes are more than the 671088640 a scene pack may hold\n")) << c.name;
        if (c.parsed)
        {
            // Later records replace earlier ones, so the kept text is one record's 1048572 bytes
            // whatever the pack size.
            EXPECT_EQ(static_cast<size_t>(kTextSize), scene.FindParsedPack(c.name)->metadata().size());
        }
    }
}
