// What the settings dialog's three drop-down lists hold: the monitors (alone, and as master of all
// monitors when the first adapter drives several), the video modes of the current monitor and the
// monitor aspect ratios, each entry with its number (item data) and the entry to select.
#pragma once

#include "AdapterChoices.h"
#include "Window.h"

#include <string>
#include <vector>

// The item data of a monitor list entry that draws on all monitors: this plus the master's index.
constexpr LPARAM kMultiMonitorEntry = 1000;

struct ListEntry
{
    std::string Text;
    LPARAM Data;
};

struct ListContent
{
    std::vector<ListEntry> Entries;
    // -1: none.
    int Selected = -1;
};

// Monitor i as data i, then (with several monitors and several adapters in the first adapter's
// group) "Multi-monitor: <name> master" as data i + 1000. The current monitor's entry is selected,
// its multi-monitor entry when that mode is on.
ListContent BuildMonitorList(const CAdapterChoices& adapters, UINT curMonitor, bool multiMonitorMode,
                             UINT adaptersInFirstGroup);

// "<width> x <height>" of every mode of the adapter's first device, data the mode's index; the
// selected index is selected. Empty for an adapter that is not listed.
ListContent BuildModeList(const CAdapterChoices& adapters, UINT adapter, int selected);

// The five aspect ratios with their codes; the stored code is selected, a code outside them selects
// the first.
ListContent BuildAspectRatioList(int storedCode);

// Replaces the list's entries and selection.
void ShowList(const CWindow& list, const ListContent& content);
