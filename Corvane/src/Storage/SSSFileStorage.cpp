#include "Engine/Storage/SSSFileStorage.h"

#include "Storage/NamePattern.h"

#include <cstdlib>
#include <cstring>

namespace Storage
{
namespace
{
struct TTypeWord
{
    const char* code;
    const char* word;
};

const TTypeWord kTypeWords[] = {
    {"GO", "object"}, {"C", "camera"}, {"L", "light"}, {"M", "material"}, {"Env", "environment"},
};

// Reads the little-endian directory block; every read past its end fails and stays failed.
class CDirectoryReader
{
public:
    explicit CDirectoryReader(const std::vector<unsigned char>& block) : m_Block(block) {}

    bool Good() const { return m_bGood; }

    uint32_t ReadNumber(size_t width)
    {
        if (!Has(width))
            return 0;
        uint32_t value = 0;
        for (size_t i = 0; i < width; ++i)
            value |= static_cast<uint32_t>(m_Block[m_Position + i]) << (8 * i);
        m_Position += width;
        return value;
    }

    std::string ReadText()
    {
        const size_t length = ReadNumber(2);
        if (!Has(length))
            return std::string();
        const std::string text(reinterpret_cast<const char*>(m_Block.data()) + m_Position, length);
        m_Position += length;
        return text;
    }

private:
    bool Has(size_t count)
    {
        m_bGood = m_bGood && count <= m_Block.size() - m_Position;
        return m_bGood;
    }

    const std::vector<unsigned char>& m_Block;
    size_t m_Position = 0;
    bool m_bGood = true;
};

bool ReadU32(IStorageFile& file, uint32_t& value)
{
    unsigned char bytes[4] = {};
    if (!file.Read(bytes, 4))
        return false;
    value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}
}  // namespace

CSSSFile::~CSSSFile()
{
    free(const_cast<unsigned char*>(m_pData));
}

std::string CSSSFileStorage::MakeKey(const std::string& name, const std::string& type)
{
    for (const TTypeWord& typeWord : kTypeWords)
    {
        if (type == typeWord.code)
            return name + "+" + typeWord.word;
    }
    return name;
}

void CSSSFileStorage::ClosePack()
{
    m_SourceFile.Close();
    m_Directory.clear();
}

bool CSSSFileStorage::OpenPack(IStorage* source, const char* name)
{
    ClosePack();
    m_SourceFile = COpenFile(source, name);
    if (!m_SourceFile)
        return false;
    ReadDirectory();
    return true;
}

void CSSSFileStorage::ReadDirectory()
{
    uint32_t directorySize = 0;
    if (!ReadU32(*m_SourceFile.Get(), directorySize))
        return;
    const int available = m_SourceFile->GetSize() - m_SourceFile->Tell();
    if (available < 0 || directorySize > static_cast<uint32_t>(available))
        return;
    std::vector<unsigned char> block(directorySize);
    if (directorySize > 0 && !m_SourceFile->Read(block.data(), static_cast<int>(directorySize)))
        return;
    CDirectoryReader reader(block);
    const uint32_t count = reader.ReadNumber(2);
    for (uint32_t i = 0; i < count; ++i)
    {
        TEntry entry;
        entry.name = reader.ReadText();
        entry.type = reader.ReadText();
        entry.offset = reader.ReadNumber(4);
        entry.size = reader.ReadNumber(4);
        if (!reader.Good())
            return;
        // A key listed twice keeps the values of its last occurrence.
        m_Directory[MakeKey(entry.name, entry.type)] = entry;
    }
}

IStorageFile* CSSSFileStorage::Open(const char* key)
{
    const auto found = m_Directory.find(key);
    if (found == m_Directory.end() || !m_SourceFile)
        return nullptr;
    const int64_t packSize = m_SourceFile->GetSize();
    const int64_t offset = found->second.offset;
    if (offset + 4 > packSize)
        return nullptr;
    m_SourceFile->Seek(static_cast<int>(offset));
    uint32_t length = 0;
    if (!ReadU32(*m_SourceFile.Get(), length) || offset + 4 + length > packSize)
        return nullptr;
    void* const data = malloc(length > 0 ? length : 1);
    if (!data)
        return nullptr;
    if (length > 0 && !m_SourceFile->Read(data, static_cast<int>(length)))
    {
        free(data);
        return nullptr;
    }
    return new CSSSFile(data, static_cast<int>(length));
}

void CSSSFileStorage::Close(IStorageFile* file)
{
    delete file;
}

bool CSSSFileStorage::FindFiles(const char* pattern, std::vector<std::string>* names)
{
    return AppendMatchingNames(CNamePattern(pattern), m_Directory, [](const auto& entry) -> const std::string& { return entry.first; }, names);
}
}  // namespace Storage
