// The on-screen panel's cursor, filter and keyboard editing.
#include "Tuning/TuningInternal.h"

#include <boost/spirit/include/classic_chset.hpp>
#include <boost/spirit/include/classic_core.hpp>
#include <boost/spirit/include/classic_push_back_actor.hpp>

#include <windows.h>

#include <algorithm>
#include <climits>

namespace
{
// A zero in the first parameter makes OnKeyDown ignore every key but X, which flips it. Z flips
// the second parameter without notifying the change handler.
const char kEnableDrawPath[] = "Tuning.EnableDraw";
const char kEnableBackgroundPath[] = "Tuning.EnableBackground";

// Windows virtual-key codes. Letters and digits share their uppercase ASCII codes, so FilterChar
// and ValueChar also compare keys against character literals. Minus and full stop are the
// main-keyboard keys; 107 and 109 are the keypad's plus and minus.
enum Key
{
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyEnter = 13,
    kKeyDelete = 46,
    kKeyA = 65,
    kKeyD = 68,
    kKeyE = 69,
    kKeyI = 73,
    kKeyN = 78,
    kKeyQ = 81,
    kKeyS = 83,
    kKeyW = 87,
    kKeyX = 88,
    kKeyZ = 90,
    kKeyPadPlus = 107,
    kKeyPadMinus = 109,
    kKeyF5 = 116,
    kKeyF6 = 117,
    kKeyMinus = 189,
    kKeyFullStop = 190,
};

bool IsKeyDown(int key)
{
    // GetKeyState reports a held key by setting the high-order bit of its result.
    return (GetKeyState(key) & 0x8000) != 0;
}

// The character a key adds to the panel filter, or 0.
char FilterChar(int key)
{
    // Letter keys arrive as uppercase codes, so the filter text holds uppercase letters. The minus
    // key gives '_' because '-' is not among the characters Apply accepts in a component.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return char(key);
    if (key == kKeyFullStop)
        return '.';
    if (key == kKeyMinus)
        return '_';
    return 0;
}

// The character a key types into a value, or 0.
char ValueChar(int key)
{
    if (key >= '0' && key <= '9')
        return char(key);
    // Both minus keys type '-'. Letters type nothing, which leaves them free for the commands in
    // OnPlainKey.
    if (key == kKeyPadMinus || key == kKeyMinus)
        return '-';
    if (key == kKeyFullStop)
        return '.';
    return 0;
}
}  // namespace

// Filter.

bool TuningControl::CVisibleFilter::Apply()
{
    namespace classic = boost::spirit::classic;
    // The parser only appends, so the components are rebuilt from an empty list on each call.
    m_Components.clear();
    const classic::chset<> componentChars("a-zA-Z0-9_");
    // The last component needs no "." after it: its repetition fails, but the component stays.
    const classic::parse_info<> info = classic::parse(
        m_strText.c_str(), *(!(+componentChars)[classic::push_back_a(m_Components)] >> '.'));

    // Nodes opened by the previous filter are closed before the tree is matched again, so
    // narrowing or clearing the filter does not leave them open.
    m_pRoot->ClearOpenedByFilter();
    m_pRoot->MatchFilter(m_Components, 0);

    // Rewrites the text to what was parsed. Empty components vanish and parsing stops at the first
    // character outside the set, so "A..B." becomes "A.B." and "A-B" becomes "A". A trailing dot
    // is kept, so a lone "." stays ".".
    if (!m_strText.empty())
    {
        const bool endsWithDot = m_strText.back() == '.';
        std::string text;
        for (const std::string& component : m_Components)
            text += (text.empty() ? "" : ".") + component;
        m_strText = text + (endsWithDot ? "." : "");
    }
    // True only when the parse reached the end of the text, which with this grammar means the text
    // was empty or ended with '.'. A final component without a dot makes its repetition fail, so
    // "A.B" gives false.
    return info.full;
}

void TuningControl::CVisibleFilter::AddChar(char c)
{
    m_strText += c;
    Apply();
}

void TuningControl::CVisibleFilter::RemoveLastChar()
{
    if (!m_strText.empty())
        m_strText.pop_back();
    // Even with empty text the filter is re-applied, which resets the tree's filter marks.
    Apply();
}

void TuningControl::CVisibleFilter::Clear()
{
    m_strText.clear();
    Apply();
}

void TuningControl::CVisibleFilter::SetText(const std::string& text)
{
    // Text set here is normalised by Apply like typed text, so GetText can differ from the
    // argument.
    m_strText = text;
    Apply();
}

// Cursor.

void TuningControl::MoveCursor(int delta)
{
    // The selection is cleared first, so only the node resolved below ends up marked, and nothing
    // stays marked when the line has no node.
    m_pRoot->ClearSelection();
    // 64-bit arithmetic keeps cursor plus delta from overflowing int even for delta near INT_MAX.
    const int64_t last = int64_t(m_pRoot->GetLineCount()) - 1;
    int64_t line = int64_t(m_iCursorLine) + delta;
    // The upper clamp comes before the lower one, so with no lines (last = -1) the cursor ends at
    // 0. With 5 lines and the cursor on 3, delta 10 gives 13, clamped to 4; delta -10 gives -7,
    // set to 0.
    if (line >= last)
        line = last;
    if (line < 1)
        line = 0;
    m_iCursorLine = int(line);

    // Node, element and path are what the key handlers act on, so they are resolved again even
    // when delta is 0, after the tree's lines have changed.
    const CNode::CLineHit hit = m_pRoot->GetNodeAtLine(m_iCursorLine, "");
    m_pCursorNode = hit.m_pNode;
    m_iCursorElement = hit.m_iElement;
    m_strCursorPath = hit.m_strPath;
    // On a line with no node nothing is selected, and GetCursorLeaf and GetCursorValue return
    // null.
    if (!m_pCursorNode)
        return;
    m_pCursorNode->m_bSelected = true;
    if (CLeaf* leaf = GetCursorLeaf())
        leaf->m_iSelectedElement = m_iCursorElement;
}

void TuningControl::RestoreCursor(const std::vector<std::string>& components, int element)
{
    if (!components.empty())
    {
        // Opens every branch above the target so that its line exists before its number is asked
        // for. The last component is the node itself and is not opened. An empty list keeps the
        // current line.
        m_pRoot->OpenPath(std::vector<std::string>(components.begin(), components.end() - 1));
        m_iCursorLine = m_pRoot->GetLineOfPath(components, element);
    }
    // Clamps the found line and resolves node, element and path from it.
    MoveCursor(0);
}

void TuningControl::RestoreCursorFromPath()
{
    // Used after filter edits change which lines exist: the cursor follows its path and element
    // rather than its old line number.
    RestoreCursor(SplitTuningPath(m_strCursorPath), m_iCursorElement);
}

void TuningControl::SetAllExpanded(bool expanded)
{
    m_pRoot->SetExpandedRecursive(expanded);
    m_iCursorLine = 0;
    MoveCursor(0);
}

TuningControl::CLeaf* TuningControl::GetCursorLeaf() const
{
    // Node type 1 is the one this code casts to CLeaf. Any other node, such as a branch or the
    // root, gives null.
    if (!m_pCursorNode || m_pCursorNode->GetNodeType() != 1)
        return nullptr;
    return static_cast<CLeaf*>(m_pCursorNode);
}

TuningControl::CValue* TuningControl::GetCursorValue() const
{
    CLeaf* leaf = GetCursorLeaf();
    // Element -1, a vector's header line, or an index past the values gives null, so value keys do
    // nothing there.
    if (!leaf || m_iCursorElement < 0 || m_iCursorElement >= leaf->GetValueCount())
        return nullptr;
    return &leaf->GetValue(m_iCursorElement);
}

// Keys.

void TuningControl::NotifyCursorLeaf()
{
    // Needs the cursor on a leaf; its callers reach it only after checking for a leaf or a value.
    // Editing unhides the leaf. The handler gets element 0's value and the leaf's path, whichever
    // element was edited.
    CLeaf* leaf = GetCursorLeaf();
    leaf->GetInfo().m_bHidden = false;
    NotifyChanged(leaf->GetValue(0).m_fValue, m_strCursorPath);
}

void TuningControl::StepValue(CValue& value, int direction)
{
    const auto& entries = value.m_pInfo->m_Enumeration;
    // In enum view, a step moves through the entries by position and wraps both ways.
    if (value.m_bEnumView && !entries.empty())
    {
        const int count = int(entries.size());
        // The double modulo keeps the index non-negative. With 3 entries at index 0 and direction
        // -1: (-1 % 3 + 3) % 3 = 2, the last entry.
        const int index = ((value.FindEnumIndex() + direction) % count + count) % count;
        value.SetValue(entries[index].second);
        return;
    }
    // Otherwise the value moves by the parameter's step in the given direction; its range and type
    // are not looked at here.
    value.SetValue(value.m_fValue + float(direction) * value.m_pInfo->GetStep());
}

void TuningControl::ToggleParameter(const std::string& path, bool notify)
{
    // Any non-zero value counts as on and becomes 0; zero becomes 1. With notify false the change
    // handler is not called.
    float* value = GetValuePointer(path);
    *value = *value == 0.0f ? 1.0f : 0.0f;
    if (notify)
        NotifyChanged(*value, path);
}

bool TuningControl::IsPanelEnabled()
{
    return *GetValuePointer(kEnableDrawPath) != 0.0f;
}

void TuningControl::TypeFilterChar(int key)
{
    const char c = FilterChar(key);
    // Keys with no filter character are dropped, so Control with such a key does nothing.
    if (!c)
        return;
    m_pFilter->AddChar(c);
    // The filter changed the visible lines, so the cursor is re-resolved at its (clamped) line
    // number.
    MoveCursor(0);
}

void TuningControl::OnShiftDelete()
{
    if (!m_pCursorNode)
        return;
    CLeaf* leaf = GetCursorLeaf();
    // On a vector element's line that element is removed. On anything else, such as a branch, a
    // scalar leaf, a vector header or the root, the whole node is hidden.
    if (leaf && leaf->GetInfo().m_bVector && m_iCursorElement >= 0)
    {
        leaf->RemoveElement(m_iCursorElement);
        NotifyCursorLeaf();
        MoveCursor(0);
        return;
    }
    m_pCursorNode->Hide();
    MoveCursor(0);
}

int TuningControl::OnKeyDown(int key)
{
    // X passes even while the panel is off, so the key that turns the panel back on still works.
    if (!IsPanelEnabled() && key != kKeyX)
        return 0;
    const bool shift = IsKeyDown(VK_SHIFT);
    const bool control = IsKeyDown(VK_CONTROL);
    // Control takes precedence: with Control held, every key goes to the filter, Shift or not.
    // With Shift alone only Delete acts. Keys from 8 to 190 reach OnPlainKey only without Shift.
    if (control)
        TypeFilterChar(key);
    else if (shift && key == kKeyDelete)
        OnShiftDelete();
    else if (!shift && key >= kKeyBackspace && key <= kKeyFullStop)
        OnPlainKey(key);
    return 0;
}

void TuningControl::OnPlainKey(int key)
{
    CLeaf* leaf = GetCursorLeaf();
    CValue* value = GetCursorValue();
    // Value characters are consumed here and never reach the table, even when the cursor is on no
    // value. Typing appends to the value's pending text and unhides the leaf; Enter commits it.
    if (const char c = ValueChar(key))
    {
        if (value)
        {
            leaf->GetInfo().m_bHidden = false;
            value->m_strTyped += c;
        }
        return;
    }
    // The panel's keys: what each does to the tree, the cursor's leaf and value (null when the cursor
    // is on no leaf) and the panel. The step keys come in pairs with their direction.
    struct SKeyAction
    {
        int iKey;
        void (*pAction)(TuningControl& panel, CLeaf* leaf, CValue* value, int direction);
        int iDirection;
    };
    // Acts only on a value line and notifies after the step.
    constexpr auto stepValue = [](TuningControl& panel, CLeaf*, CValue* value, int direction) {
        if (!value)
            return;
        panel.StepValue(*value, direction);
        panel.NotifyCursorLeaf();
    };
    // Changes the leaf's step exponent, which Normalize then settles. No notification is sent.
    constexpr auto stepExponent = [](TuningControl&, CLeaf* leaf, CValue*, int direction) {
        if (!leaf)
            return;
        leaf->GetInfo().m_iStepExponent += direction;
        leaf->GetInfo().Normalize();
    };
    constexpr auto moveCursor = [](TuningControl& panel, CLeaf*, CValue*, int direction) {
        panel.MoveCursor(direction);
    };
    // Capture-free lambdas convert to SKeyAction's plain function pointer, so the table can be a
    // static array built once.
    static const SKeyAction kKeyActions[] = {
        {kKeyBackspace,
         [](TuningControl& panel, CLeaf*, CValue*, int) {
             panel.m_pFilter->RemoveLastChar();
             panel.RestoreCursorFromPath();
         },
         0},
        {kKeyDelete,
         [](TuningControl& panel, CLeaf*, CValue*, int) {
             panel.m_pFilter->Clear();
             panel.RestoreCursorFromPath();
         },
         0},
        {kKeyTab,
         [](TuningControl& panel, CLeaf* leaf, CValue*, int) {
             // Tab acts on branches and on a vector's header line (element below 0). On scalar
             // leaves and on vector elements it does nothing.
             if (!panel.m_pCursorNode || (leaf && !(leaf->GetInfo().m_bVector && panel.m_iCursorElement < 0)))
                 return;
             panel.m_pCursorNode->SetExpanded(!panel.m_pCursorNode->IsExpanded());
             panel.MoveCursor(0);
         },
         0},
        {kKeyEnter,
         [](TuningControl& panel, CLeaf* leaf, CValue* value, int) {
             if (!value)
                 return;
             leaf->GetInfo().m_bHidden = false;
             value->CommitText();
             panel.NotifyCursorLeaf();
         },
         0},
        {kKeyA, moveCursor, 1},
        {kKeyQ, moveCursor, -1},
        {kKeyW, stepValue, 1},
        {kKeyS, stepValue, -1},
        {kKeyE, stepExponent, 1},
        {kKeyD, stepExponent, -1},
        {kKeyN,
         [](TuningControl& panel, CLeaf* leaf, CValue* value, int) {
             if (!value)
                 return;
             // N switches an enum view off, or asks the leaf to show the cursor's element as an
             // enumeration; whether that takes effect is up to SetEnumView.
             if (value->m_bEnumView)
                 value->m_bEnumView = false;
             else
                 leaf->SetEnumView(panel.m_iCursorElement, true);
             panel.NotifyCursorLeaf();
         },
         0},
        {kKeyI, [](TuningControl& panel, CLeaf*, CValue*, int) { panel.m_bDetails = !panel.m_bDetails; }, 0},
        {kKeyX, [](TuningControl& panel, CLeaf*, CValue*, int) { panel.ToggleParameter(kEnableDrawPath, true); }, 0},
        {kKeyZ, [](TuningControl& panel, CLeaf*, CValue*, int) { panel.ToggleParameter(kEnableBackgroundPath, false); },
         0},
        {kKeyPadPlus,
         [](TuningControl& panel, CLeaf* leaf, CValue*, int) {
             // Inserts only into an expanded vector. On its header line the cursor's element is
             // -1.
             if (!leaf || !leaf->GetInfo().m_bVector || !leaf->m_bExpanded)
                 return;
             leaf->InsertElement(panel.m_iCursorElement);
             panel.NotifyCursorLeaf();
             panel.MoveCursor(1);
         },
         0},
        {kKeyF5, [](TuningControl& panel, CLeaf*, CValue*, int) { panel.SetAllExpanded(true); }, 0},
        {kKeyF6, [](TuningControl& panel, CLeaf*, CValue*, int) { panel.SetAllExpanded(false); }, 0},
    };
    // A linear search in which the first entry with the key wins; keys that are not listed do
    // nothing.
    for (const SKeyAction& entry : kKeyActions)
        if (entry.iKey == key)
        {
            entry.pAction(*this, leaf, value, entry.iDirection);
            return;
        }
}

TuningControl::CPanelSettings TuningControl::ReadPanelSettings(const std::string& prefix)
{
    CPanelSettings settings;
    const struct
    {
        const char* name;
        float* colour;
    } colours[] = {
        {".Colors.ActiveAdd", settings.m_ActiveAdd}, {".Colors.Branches", settings.m_Branches},
        {".Colors.Leaves", settings.m_Leaves},       {".Colors.Values", settings.m_Values},
        {".Colors.Details", settings.m_Details},     {".Colors.BackgroundColor", settings.m_Background},
        {".Colors.Filter", settings.m_Filter},       {".Colors.Path", settings.m_Path},
    };
    for (const auto& entry : colours)
    {
        const std::string base = prefix + entry.name;
        // Components are stored as r, g, b at indices 0, 1, 2 with alpha fixed at 1, in whatever
        // order they are read.
        entry.colour[2] = ReadValue(base + ".b");
        entry.colour[1] = ReadValue(base + ".g");
        entry.colour[0] = ReadValue(base + ".r");
        entry.colour[3] = 1.0f;
    }
    settings.m_bBackground = ReadValue(prefix + ".EnableBackground") != 0.0f;
    settings.m_fMarginX = ReadValue(prefix + ".BackgroundDispl.x");
    settings.m_fMarginY = ReadValue(prefix + ".BackgroundDispl.y");
    // TabShift and the shown-line count are truncated toward zero into int.
    settings.m_iTabShift = int(ReadValue(prefix + ".TabShift"));
    // Only the font scale falls back to 1 when its parameter is missing.
    settings.m_fFontScale = *GetValuePointerWithDefault(prefix + ".FontScale", 1.0f);
    settings.m_fPosX = ReadValue(prefix + ".Pos.x");
    settings.m_fPosY = ReadValue(prefix + ".Pos.y");
    settings.m_iShownLines = int(ReadValue(prefix + ".ShowedParametersDispl"));
    return settings;
}

const std::string& TuningControl::GetFilterText() const
{
    return m_pFilter->GetText();
}
