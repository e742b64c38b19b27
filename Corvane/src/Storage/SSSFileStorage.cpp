/*
 * Serves the entries of a pack file read through another storage. The file holds a u32 directory
 * size, then a directory with a u16 count and, per entry, a u16-prefixed name, a u16-prefixed
 * type, a u32 offset and a u32 size, then data blocks each led by a u32 length. OpenPack validates
 * the whole directory before it fills m_Directory, under keys made from the name and a word for
 * the type code. Open later seeks to an entry, checks its own length against the directory's size
 * and copies the data into a malloc'd buffer that the returned file frees. A pack that fails to
 * open leaves nothing to serve.
 */
#include "Engine/Storage/SSSFileStorage.h"

#include "Engine/Utils/Log.h"
#include "Engine/Storage/NamePattern.h"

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

// Type codes are compared with exact case, so "M" gets "+material" while "m" gets no word and
// leaves the key bare.
const TTypeWord kTypeWords[] = {
    {"GO", "object"}, {"C", "camera"}, {"L", "light"}, {"M", "material"}, {"Env", "environment"},
};

// Reads the little-endian directory block; every read past its end fails and stays failed.
class CDirectoryReader
{
public:
    explicit CDirectoryReader(const std::vector<unsigned char>& block) : m_Block(block) {}

    bool Good() const { return m_bGood; }
    size_t Left() const { return m_Block.size() - m_Position; }

    // Assembles width bytes low byte first, e.g. bytes 1E 00 give 30. On a short block it returns
    // 0 without moving.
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
        // The two-byte prefix caps a text at 65535 bytes. A length past the block's end fails the
        // reader and yields an empty text.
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
        // m_Position never exceeds the block size, so the subtraction cannot wrap. Once false,
        // m_bGood stays false for every later read.
        m_bGood = m_bGood && count <= m_Block.size() - m_Position;
        return m_bGood;
    }

    // Held by reference, so the block must outlive the reader.
    const std::vector<unsigned char>& m_Block;
    size_t m_Position = 0;
    bool m_bGood = true;
};

bool ReadU32(IStorageFile& file, uint32_t& value)
{
    unsigned char bytes[4] = {};
    if (!file.Read(bytes, 4))
        return false;
    // Little-endian like the directory numbers. The top byte is widened before its shift so the
    // value stays in unsigned arithmetic.
    value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

// The directory starts with a u16 entry count; a pack holds at least the u32 directory size and
// that count.
constexpr uint32_t kCountSize = 2;
// Six bytes: the u32 directory size plus the u16 count. Anything shorter is refused before any
// read.
constexpr int64_t kSmallestPack = 4 + kCountSize;

// AddEntry and Open share this text, so a cut entry logs the same reason whichever step finds it.
const char kDataPastTheEnd[] = "its data run past the end of the file";

// A bare name that ends like a typed key ("Stone01+material" of code "X") would hide the typed
// entry or be hidden by it, whichever came last.
bool LooksTyped(const std::string& name)
{
    for (const TTypeWord& typeWord : kTypeWords)
    {
        // E.g. "B+material" ends with "+material", so as a bare name it would collide with the key
        // of entry "B" of code "M".
        const std::string suffix = std::string("+") + typeWord.word;
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    }
    return false;
}

const char* FindTypeWord(const std::string& type)
{
    for (const TTypeWord& typeWord : kTypeWords)
    {
        if (type == typeWord.code)
            return typeWord.word;
    }
    return nullptr;
}
}  // namespace

CSSSFile::~CSSSFile()
{
    // m_pData comes from malloc in Open, hence free rather than delete.
    free(const_cast<unsigned char*>(m_pData));
}

std::string CSSSFileStorage::MakeKey(const std::string& name, const std::string& type)
{
    const char* const word = FindTypeWord(type);
    // E.g. "Stone01" of code "M" gives "Stone01+material". An unknown code keeps the bare name.
    return word ? name + "+" + word : name;
}

void CSSSFileStorage::ClosePack()
{
    m_SourceFile.Close();
    m_Directory.clear();
    m_strPackName.clear();
}

bool CSSSFileStorage::OpenPack(IStorage* source, const char* name)
{
    // Closing first means a failed reopen leaves nothing of the earlier pack to serve.
    ClosePack();
    m_SourceFile = COpenFile(source, name);
    // A file that does not open is refused here without a log line.
    if (!m_SourceFile)
        return false;
    m_strPackName = name;
    const std::string problem = ReadDirectory();
    if (problem.empty())
        return true;
    LogPrint(GlobalLog, "Pack file %s refused: %s\n", name, problem.c_str());
    // On a bad directory the pack is closed again, so Open and FindFiles serve nothing from it.
    ClosePack();
    return false;
}

std::string CSSSFileStorage::ReadDirectory()
{
    IStorageFile& file = *m_SourceFile.Get();
    const int64_t packSize = file.GetSize();
    if (packSize == 0)
        return "the file is empty";
    uint32_t directorySize = 0;
    // The length check comes before the read, so a file under six bytes never reaches ReadU32.
    if (packSize < kSmallestPack || !ReadU32(file, directorySize))
        return "the file is too short for a directory";
    if (directorySize < kCountSize)
        return FormatTemp("its directory of %u bytes has no room for its entry count", directorySize);
    // This is checked before the block is allocated, so a size field far beyond the file allocates
    // nothing; e.g. 65535 in a 51-byte pack is refused.
    if (directorySize > packSize - 4)
        return FormatTemp("its directory of %u bytes runs past the end of the file", directorySize);
    std::vector<unsigned char> block(directorySize);
    if (!file.Read(block.data(), static_cast<int>(directorySize)))
        return "its directory cannot be read";
    CDirectoryReader reader(block);
    const uint32_t count = reader.ReadNumber(kCountSize);
    std::vector<TEntry> entries;
    // The loop stops at the first failed read, so a large count over a small block costs at most
    // one failing entry.
    for (uint32_t i = 0; i < count && reader.Good(); ++i)
    {
        TEntry entry;
        entry.name = reader.ReadText();
        entry.type = reader.ReadText();
        entry.offset = reader.ReadNumber(4);
        entry.size = reader.ReadNumber(4);
        entries.push_back(entry);
    }
    if (!reader.Good())
        return FormatTemp("its %u entries do not fit in its directory of %u bytes", count, directorySize);
    // Bytes left over mean that the count and the block size disagree, so the whole directory is
    // refused.
    if (reader.Left() > 0)
        return FormatTemp("its directory of %u bytes holds %u bytes after its %u entries", directorySize,
                          static_cast<unsigned>(reader.Left()), count);
    // Entries are added only after the whole directory has parsed. Data start right after the
    // directory, e.g. at 4 + 30 = 34 for a 30-byte directory.
    for (const TEntry& entry : entries)
        AddEntry(entry, 4 + static_cast<int64_t>(directorySize), packSize);
    return std::string();
}

void CSSSFileStorage::AddEntry(const TEntry& entry, int64_t dataStart, int64_t packSize)
{
    const std::string key = MakeKey(entry.name, entry.type);
    const int64_t offset = entry.offset;
    // Only the offset and room for the four-byte length field are checked here; the length itself
    // is read at Open. E.g. with data starting at 34 in a 51-byte pack, offsets 0 and 6 start
    // inside the directory and 0xFFFFFFFF runs past the end. Refused entries are logged and
    // skipped, and the rest still serve.
    if (!FindTypeWord(entry.type) && LooksTyped(entry.name))
        LogEntryRefused(key, "its bare name reads as the key of a typed entry");
    else if (offset < dataStart)
        LogEntryRefused(key, "its data would start inside the directory");
    else if (offset + 4 > packSize)
        LogEntryRefused(key, kDataPastTheEnd);
    else
        m_Directory[key] = entry;  // a key listed twice keeps the values of its last occurrence
}

void CSSSFileStorage::LogEntryRefused(const std::string& key, const char* reason) const
{
    LogPrint(GlobalLog, "Pack file %s: entry %s refused: %s\n", m_strPackName.c_str(), key.c_str(), reason);
}

IStorageFile* CSSSFileStorage::Open(const char* key)
{
    // Keys are looked up exactly, so "stone01+material" does not find "Stone01+material".
    const auto found = m_Directory.find(key);
    if (found == m_Directory.end() || !m_SourceFile)
        return nullptr;
    // The entry's length is read only now: reading every length at OpenPack would cost a seek for
    // each of up to 65535 entries.
    const int64_t offset = found->second.offset;
    // Every Open seeks the shared source file first, so opens need no order among themselves.
    m_SourceFile->Seek(static_cast<int>(offset));
    uint32_t length = 0;
    // The offset, the length field and the data must all lie within the file; e.g. offset 43 with
    // length 4 needs 51 bytes.
    if (!ReadU32(*m_SourceFile.Get(), length) || offset + 4 + length > m_SourceFile->GetSize())
    {
        LogEntryRefused(key, kDataPastTheEnd);
        return nullptr;
    }
    // The producer writes the length twice; two that disagree mean a damaged or hand-made pack
    // whose data cannot be trusted to be the entry's.
    if (length != found->second.size)
    {
        LogEntryRefused(key, FormatTemp("its size of %u bytes disagrees with its data length of %u bytes", found->second.size, length));
        return nullptr;
    }
    // A zero length still allocates one byte, so an empty entry gets a non-null buffer.
    void* const data = malloc(length > 0 ? length : 1);
    if (!data)
        return nullptr;
    if (length > 0 && !m_SourceFile->Read(data, static_cast<int>(length)))
    {
        free(data);
        return nullptr;
    }
    // The returned file frees the buffer in its destructor, and each Open reads into a buffer of
    // its own.
    return new CSSSFile(data, static_cast<int>(length));
}

void CSSSFileStorage::Close(IStorageFile* file)
{
    delete file;
}

bool CSSSFileStorage::FindFiles(const char* pattern, std::vector<std::string>* names)
{
    // Patterns are matched against the keys, so a typed entry is found through its name plus its
    // type word.
    return AppendMatchingNames(CNamePattern(pattern), m_Directory, [](const auto& entry) -> const std::string& { return entry.first; }, names);
}
}  // namespace Storage
