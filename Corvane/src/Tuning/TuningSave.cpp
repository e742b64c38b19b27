// Writing the tree back as a control file: parameter lines, then open branches and vectors, then
// the cursor. The file is written under a temporary name and moved into place behind five backups.
#include "Engine/Utils/Log.h"
#include "Tuning/TuningInternal.h"

#include <windows.h>

namespace
{
constexpr int kBackupCount = 5;
// The readers take lines of at most 1,023 bytes with their line end, which is "\r\n" on disk.
constexpr size_t kMaxLineLength = 1021;

std::string BackupName(const std::string& path, int number)
{
    return FormatTemp("%s.bak%i", path.c_str(), number);
}

bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Move(const std::string& from, const std::string& to)
{
    return MoveFileA(from.c_str(), to.c_str()) != FALSE;
}

// A line of at most kMaxLineLength bytes and its end; a longer one (a path of that length) is left out.
void WriteLine(FILE* pFile, const std::string& line)
{
    if (line.size() <= kMaxLineLength)
        fprintf(pFile, "%s\n", line.c_str());
}

const char* TypeTag(const TuningControl::CParamInfo& info)
{
    switch (info.m_iType)
    {
    case TuningControl::kTypeInt:
        return " (int)";
    case TuningControl::kTypeBool:
        return " (bool)";
    default:
        return info.m_iPrecision == TuningControl::CParamInfo::kNoPrecision ? "" : FormatTemp(" (%i)", info.m_iPrecision);
    }
}

// What follows the values: step, range, type tag and enumeration, each number in its shortest exact form.
std::string DescriptionText(const TuningControl::CParamInfo& info)
{
    std::string text;
    if (info.m_iStepExponent != 0)
        text += " " + FormatTuningNumber(info.GetStep());
    if (info.m_bHasMin || info.m_bHasMax)
    {
        text += " <";
        if (info.m_bHasMin)
            text += FormatTuningNumber(info.m_fMin);
        text += ", ";
        if (info.m_bHasMax)
            text += FormatTuningNumber(info.m_fMax);
        text += ">";
    }
    text += TypeTag(info);
    for (const auto& entry : info.m_Enumeration)
        text += " {" + entry.first + " = " + FormatTuningNumber(entry.second) + "}";
    return text;
}
}  // namespace

void TuningControl::CLeaf::WriteValues(FILE* pFile, const std::string& path) const
{
    std::string line = m_Info.m_bHidden || !GetValue(0).m_bUsed ? "#" + path : path;
    if (m_Info.m_bVector)
        line += "[]";
    const std::string tail = DescriptionText(m_Info);
    int written = 0;
    for (; written < GetValueCount(); ++written)
    {
        const std::string value = (written == 0 ? " " : "; ") + FormatTuningNumber(GetValue(written).m_fValue);
        if (line.size() + value.size() + tail.size() > kMaxLineLength)
            break;
        line += value;
    }
    if (written == 0)
    {
        LogPrint(GlobalLog, "ERROR: '%s' does not fit in a line of %u bytes and is not saved\n", path.c_str(),
                 unsigned(kMaxLineLength));
        return;
    }
    if (written < GetValueCount())
        LogPrint(GlobalLog, "ERROR: '%s' keeps %i of its %i values, a line holds %u bytes\n", path.c_str(), written,
                 GetValueCount(), unsigned(kMaxLineLength));
    WriteLine(pFile, line + tail);
}

void TuningControl::CLeaf::WriteExpanded(FILE* pFile, const std::string& path) const
{
    if (m_Info.m_bVector && m_bExpanded)
        WriteLine(pFile, "%" + path + "[] ");
}

void TuningControl::CBranch::WriteValues(FILE* pFile, const std::string& path) const
{
    for (const auto& child : m_Branches)
        child.second.WriteValues(pFile, JoinTuningPath(path, child.first));
    for (const auto& child : m_Leaves)
        child.second.WriteValues(pFile, JoinTuningPath(path, child.first));
}

void TuningControl::CBranch::WriteExpanded(FILE* pFile, const std::string& path) const
{
    if (m_bExpanded && !path.empty())
        WriteLine(pFile, "%" + path + " ");
    for (const auto& child : m_Branches)
        child.second.WriteExpanded(pFile, JoinTuningPath(path, child.first));
    for (const auto& child : m_Leaves)
        child.second.WriteExpanded(pFile, JoinTuningPath(path, child.first));
}

void TuningControl::WriteCursor(FILE* pFile) const
{
    if (!m_strCursorPath.empty())
        WriteLine(pFile, "(" + m_strCursorPath + ") ");
}

bool TuningControl::Save(const std::string& path)
{
    const std::string temporary = path + ".tmp";
    FILE* file = fopen(temporary.c_str(), "w");
    if (!file)
    {
        LogPrint(GlobalLog, "ERROR: Can't create '%s', the parameters are not saved\n", temporary.c_str());
        return false;
    }
    m_pRoot->WriteValues(file, "");
    m_pRoot->WriteExpanded(file, "");
    WriteCursor(file);
    const bool written = !ferror(file);
    if (fclose(file) != 0 || !written)
    {
        LogPrint(GlobalLog, "ERROR: Can't write '%s', the parameters are not saved\n", temporary.c_str());
        DeleteFileA(temporary.c_str());
        return false;
    }

    // Missing older backups are simply skipped.
    DeleteFileA(BackupName(path, kBackupCount).c_str());
    for (int n = kBackupCount; n >= 2; --n)
        Move(BackupName(path, n - 1), BackupName(path, n));

    // The previous file only leaves its name once it is safe as the first backup, and comes back
    // when the new one cannot take its place.
    const std::string firstBackup = BackupName(path, 1);
    const bool hadPrevious = FileExists(path);
    if (hadPrevious && !Move(path, firstBackup))
    {
        LogPrint(GlobalLog, "ERROR: Can't move '%s' to '%s', the new parameters stay in '%s'\n", path.c_str(),
                 firstBackup.c_str(), temporary.c_str());
        return false;
    }
    if (!Move(temporary, path))
    {
        LogPrint(GlobalLog, "ERROR: Can't move '%s' to '%s', the new parameters stay there\n", temporary.c_str(),
                 path.c_str());
        if (hadPrevious)
            Move(firstBackup, path);
        return false;
    }
    return true;
}
