// Writing the tree back as a control file: parameter lines, then open branches and vectors, then
// the cursor. The file is written under a temporary name and moved into place behind five backups.
#include "Engine/Utils/Log.h"
#include "Tuning/TuningInternal.h"

#include <windows.h>

namespace
{
constexpr int kBackupCount = 5;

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

// Lines are written whole, however long: the loaders read whole lines of any length.
void WriteLine(FILE* pFile, const std::string& line)
{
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
    // A name the loaders refuse would come back as nothing but an error: it is left out here, said once.
    if (!IsControlFilePath(path))
    {
        LogPrint(GlobalLog, "ERROR: '%s' is no path a control file can name, the parameter is not saved\n",
                 path.c_str());
        return;
    }
    std::string line = m_Info.m_bHidden || !GetValue(0).m_bUsed ? "#" + path : path;
    if (m_Info.m_bVector)
        line += "[]";
    for (int i = 0; i < GetValueCount(); ++i)
        line += (i == 0 ? " " : "; ") + FormatTuningNumber(GetValue(i).m_fValue);
    WriteLine(pFile, line + DescriptionText(m_Info));
}

void TuningControl::CLeaf::WriteExpanded(FILE* pFile, const std::string& path) const
{
    if (m_Info.m_bVector && m_bExpanded && IsControlFilePath(path))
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
    if (m_bExpanded && !path.empty() && IsControlFilePath(path))
        WriteLine(pFile, "%" + path + " ");
    for (const auto& child : m_Branches)
        child.second.WriteExpanded(pFile, JoinTuningPath(path, child.first));
    for (const auto& child : m_Leaves)
        child.second.WriteExpanded(pFile, JoinTuningPath(path, child.first));
}

void TuningControl::WriteCursor(FILE* pFile) const
{
    if (!m_strCursorPath.empty() && IsControlFilePath(m_strCursorPath))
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
