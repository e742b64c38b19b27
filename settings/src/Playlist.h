// The user's music playlist as the registry value "PlayList" keeps it (each path followed by a line
// feed) and as the playlist editor takes it in: the open-file dialog's filter and its answer, and
// the list files (".m3u") whose entries are added in place of the file.
#pragma once

#include "Engine/Utils/FileList.h"

#include <windows.h>

#include <string>
#include <vector>

// Every line that is not empty and not a "#" comment, in order. A path that cannot be found now (an
// unplugged or network drive) stays in the list, so that saving the list keeps it.
StringVector ParsePlaylistValue(const std::string& text);

// The text of the value: every entry followed by "\n"; empty for an empty list.
std::string FormatPlaylistValue(const StringVector& entries);

// A list file by the last three characters of its name: exactly "m3u" (not "M3U").
bool IsPlaylistFile(const std::string& path);

// The open-file dialog's filter: pairs of display text and pattern, each ended by a zero, the
// whole ended by a second zero; as long as the translated texts need.
std::string BuildOpenFileFilter();

// The paths that an open-file dialog's buffer names: one full path, or (several files chosen) a
// folder followed by zero-ended names and an empty name. fileOffset is where the (first) name starts.
std::vector<std::string> SplitOpenFileNames(const std::vector<char>& buffer, WORD fileOffset);

// The list view text of an entry: the path, marked when the file is not there now.
std::string FormatPlaylistItem(const std::string& path);
