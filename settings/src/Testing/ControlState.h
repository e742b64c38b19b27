// Test support for reading a dialog's controls, in this process or in the program's own: their
// texts, check and enabled states, trackbar positions and the entries of drop-down lists.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

std::string Text(HWND dialog, int id);
bool IsChecked(HWND dialog, int id);
bool IsEnabled(HWND dialog, int id);
int Position(HWND dialog, int id);

// The entries of a drop-down list and the text of the selected one (empty without a selection).
// Asked in wide characters: Wine hands another process's entries over only so.
std::vector<std::string> Entries(HWND list);
std::string SelectedEntry(HWND list);
