/*
 * Builds what the settings dialog's three drop-down lists hold as plain ListContent values, and
 * puts one into a control. The builders read only CAdapterChoices and stored numbers, so they can
 * be checked without a window. ShowList is the step that touches a control: it clears it, adds
 * each entry's text with its item data, then applies the selection.
 */
#include "SettingsLists.h"

#include "DialogRules.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Translator.h"

namespace
{
// The row order is the list order. The tests expect data 0 to 4 in this order, so an entry's index
// equals its code.
const struct
{
    AspectRatioCode code;
    const char* text;
} kAspectRatios[] = {
    {Aspect5To4, "5:4 (most LCDs 17-19\")"},
    {Aspect4To3, "4:3 (CRT, most LCDs 15, 20-21\")"},
    {Aspect16To9, "16:9 (widescreen LCDs)"},
    {Aspect16To10, "16:10 (most widescreen LCDs)"},
    {AspectAutodetect, "Autodetect"},
};
}  // namespace

// Monitors whose adapter has no device, or whose first device has no modes, are left out. Selected
// is therefore a list position, not a monitor index. If monitor 0 were skipped and curMonitor were
// 1, Selected would be 0. A curMonitor that is not listed leaves -1.
ListContent BuildMonitorList(const CAdapterChoices& adapters, UINT curMonitor, bool multiMonitorMode,
                             UINT adaptersInFirstGroup)
{
    ListContent content;
    for (UINT i = 0; i < adapters.GetMonitorCount(); ++i)
    {
        if (adapters.GetAdapter(i).DeviceCount == 0 || adapters.GetAdapter(i).Devices[0].ModeCount == 0)
            continue;
        if (i == curMonitor)
            content.Selected = static_cast<int>(content.Entries.size());
        content.Entries.push_back({adapters.GetMonitor(i).Name, static_cast<LPARAM>(i)});
    }
    // All monitors can be drawn on only by one adapter that drives several heads.
    if (adapters.GetMonitorCount() <= 1 || adaptersInFirstGroup <= 1)
        return content;
    // Counts the single entries before the master entries are appended to the same vector, so the
    // loop visits only those.
    const size_t single = content.Entries.size();
    const std::string format = Translate("Multi-monitor: %s master");
    for (size_t entry = 0; entry < single; ++entry)
    {
        const LPARAM master = content.Entries[entry].Data;
        // The multi-monitor entry takes the selection over from the single one. With two listed
        // monitors, curMonitor 1 and the mode on, Selected moves from 1 to 3.
        if (multiMonitorMode && static_cast<UINT>(master) == curMonitor)
            content.Selected = static_cast<int>(content.Entries.size());
        content.Entries.push_back(
            {FormatTemp(format.c_str(), adapters.GetMonitor(static_cast<UINT>(master)).Name),
             kMultiMonitorEntry + master});
    }
    return content;
}

// Only the adapter's first device is read. A selected index outside 0..ModeCount-1 leaves Selected
// at -1.
ListContent BuildModeList(const CAdapterChoices& adapters, UINT adapter, int selected)
{
    ListContent content;
    if (adapter >= adapters.GetAdapterCount() || adapters.GetAdapter(adapter).DeviceCount == 0)
        return content;
    const DeviceChoice& device = adapters.GetAdapter(adapter).Devices[0];
    for (UINT j = 0; j < device.ModeCount; ++j)
    {
        if (static_cast<int>(j) == selected)
            content.Selected = static_cast<int>(j);
        content.Entries.push_back(
            {FormatTemp("%ld x %ld", static_cast<long>(device.Modes[j].Width), static_cast<long>(device.Modes[j].Height)),
             static_cast<LPARAM>(j)});
    }
    return content;
}

ListContent BuildAspectRatioList(int storedCode)
{
    ListContent content;
    // Starting at the first entry makes an unknown code, such as 7 or -1, select 5:4.
    content.Selected = 0;
    for (const auto& aspect : kAspectRatios)
    {
        if (aspect.code == storedCode)
            content.Selected = static_cast<int>(content.Entries.size());
        content.Entries.push_back({Translate(aspect.text), aspect.code});
    }
    return content;
}

void ShowList(const CWindow& list, const ListContent& content)
{
    list.ResetContent();
    for (const ListEntry& entry : content.Entries)
    {
        const int index = list.AddString(entry.Text);
        // An entry whose AddString fails (negative index) gets no item data.
        if (index >= 0)
            list.SetItemData(index, entry.Data);
    }
    list.SetCurSel(content.Selected);
}
