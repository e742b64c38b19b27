// Writing the tree back as a control file: parameter lines, then open branches and vectors, then
// the cursor. The file is written under a temporary name and moved into place behind five backups.
#include "Engine/Utils/Log.h"
#include "Utils/TuningInternal.h"

#include <windows.h>

namespace
{
// .bak1 holds the newest backup, .bak5 the oldest.
constexpr int kBackupCount = 5;

std::string BackupName(const std::string& path, int number)
{
    // Example: "values.txt" and 3 give "values.txt.bak3".
    return FormatTemp("%s.bak%i", path.c_str(), number);
}

bool FileExists(const std::string& path)
{
    // True for any existing name, folders included.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Move(const std::string& from, const std::string& to)
{
    // MoveFileA fails when the target name already exists, which is why Save frees each name
    // before moving a file onto it.
    return MoveFileA(from.c_str(), to.c_str()) != FALSE;
}

// Int and bool get their type word; any other type gets its precision, or nothing when none was
// set.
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
}  // namespace

void TuningControl::CLeaf::WriteValues(FILE* pFile, const std::string& path) const
{
    // '#' marks hidden parameters and those whose first value is not in use; the test shows
    // parameters never requested by code saved this way.
    if (m_Info.m_bHidden || !GetValue(0).m_bUsed)
        fputs("#", pFile);
    fputs(path.c_str(), pFile);
    if (m_Info.m_bVector)
        fputs("[]", pFile);
    for (int i = 0; i < GetValueCount(); ++i)
        fprintf(pFile, i == 0 ? " %.10f" : "; %.10f", double(GetValue(i).m_fValue));
    // An exponent of zero, as from a step of 1 or no step, writes no step.
    if (m_Info.m_iStepExponent != 0)
        fprintf(pFile, " %.10f", double(m_Info.GetStep()));
    if (m_Info.m_bHasMin || m_Info.m_bHasMax)
    {
        fputs(" <", pFile);
        if (m_Info.m_bHasMin)
            fprintf(pFile, "%.10f", double(m_Info.m_fMin));
        // The comma is written even with one bound, as in "<, 5.0000000000>", which the range rule
        // reads back as a max only.
        fputs(", ", pFile);
        if (m_Info.m_bHasMax)
            fprintf(pFile, "%.10f", double(m_Info.m_fMax));
        fputs(">", pFile);
    }
    fputs(TypeTag(m_Info), pFile);
    for (const auto& entry : m_Info.m_Enumeration)
        fprintf(pFile, " {%s = %f}", entry.first.c_str(), double(entry.second));
    // The file is opened in text mode, so each "\n" becomes "\r\n" on Windows, as the test
    // expects.
    fputs("\n", pFile);
}

void TuningControl::CLeaf::WriteExpanded(FILE* pFile, const std::string& path) const
{
    if (m_Info.m_bVector && m_bExpanded)
        fprintf(pFile, "%%%s[] \n", path.c_str());
}

void TuningControl::CBranch::WriteValues(FILE* pFile, const std::string& path) const
{
    // Branches first, then leaves, each in their container's order, so "Water.Inner.Mode" comes
    // before "Water.Height".
    for (const auto& child : m_Branches)
        child.second.WriteValues(pFile, JoinTuningPath(path, child.first));
    for (const auto& child : m_Leaves)
        child.second.WriteValues(pFile, JoinTuningPath(path, child.first));
}

void TuningControl::CBranch::WriteExpanded(FILE* pFile, const std::string& path) const
{
    // The root has an empty path and is never written itself.
    if (m_bExpanded && !path.empty())
        fprintf(pFile, "%%%s \n", path.c_str());
    for (const auto& child : m_Branches)
        child.second.WriteExpanded(pFile, JoinTuningPath(path, child.first));
    for (const auto& child : m_Leaves)
        child.second.WriteExpanded(pFile, JoinTuningPath(path, child.first));
}

void TuningControl::WriteCursor(FILE* pFile) const
{
    // Written as "(path)", the form the cursor rule reads back.
    if (!m_strCursorPath.empty())
        fprintf(pFile, "(%s) \n", m_strCursorPath.c_str());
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
    // Parameters come before expansion lines because loading an expansion line only finds nodes
    // that already exist.
    m_pRoot->WriteValues(file, "");
    m_pRoot->WriteExpanded(file, "");
    WriteCursor(file);
    // ferror is read before fclose, which flushes the buffer and can fail on its own.
    const bool written = !ferror(file);
    if (fclose(file) != 0 || !written)
    {
        LogPrint(GlobalLog, "ERROR: Can't write '%s', the parameters are not saved\n", temporary.c_str());
        // A failed write leaves no temporary file behind; the previous file and its backups are
        // untouched.
        DeleteFileA(temporary.c_str());
        return false;
    }

    // Missing older backups are simply skipped.
    DeleteFileA(BackupName(path, kBackupCount).c_str());
    // From the top down: .bak4 to .bak5, then .bak3 to .bak4 and so on to .bak1 to .bak2, so each
    // target name has just been freed; a missing source makes its move fail without effect.
    for (int n = kBackupCount; n >= 2; --n)
        Move(BackupName(path, n - 1), BackupName(path, n));

    // The previous file only leaves its name once it is safe as the first backup, and comes back
    // when the new one cannot take its place.
    const std::string firstBackup = BackupName(path, 1);
    const bool hadPrevious = FileExists(path);
    // The backups have already been rotated by now; the temporary file keeps the new parameters.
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
        // The previous file goes back from .bak1 to its own name.
        if (hadPrevious)
            Move(firstBackup, path);
        return false;
    }
    return true;
}
