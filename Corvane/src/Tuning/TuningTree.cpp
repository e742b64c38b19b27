#include "Engine/Tuning/TuningControl.h"

#include "Engine/Utils/FloatMath.h"
#include "Engine/Utils/Log.h"
#include "Tuning/TuningInternal.h"

#include <algorithm>
#include <climits>

namespace
{
// The internal-error lines of the tuning tree (logged as its control): fixed numbers, so that a log read
// next to older logs keeps meaning the same check.
enum ETuningControlErrorLine : unsigned
{
    kTuningLineUnknownValueType = 501,
};

// Reports one of the fixed error lines above under the control's path; the tests look for exactly
// this text in the log.
void LogTuningError(ETuningControlErrorLine line)
{
    LogInternalError("Corvane\\src\\Utils\\TuningControl", line);
}

// Largest difference between a value and its reference that IsModified still treats as unchanged.
constexpr float kModifiedEpsilon = 1.1920929e-7f;
// Magnitudes at or below this read as false, so 1e-11 prints as false and a bool clamps it to 0.
constexpr float kTrueEpsilon = 1e-10f;
}  // namespace

// Integers may not step or print below whole units, so negative exponents and precisions become 0;
// a bool gets step and precision 0; a float description passes unchanged, so step -2 and precision
// -5 stay.
void TuningControl::CParamInfo::Normalize()
{
    if (m_iType == kTypeInt)
    {
        m_iStepExponent = std::max(m_iStepExponent, 0);
        m_iPrecision = std::max(m_iPrecision, 0);
    }
    else if (m_iType == kTypeBool)
    {
        m_iStepExponent = 0;
        m_iPrecision = 0;
    }
}

// Ten to the step exponent: exponent 0 gives 1 and -2 gives 0.01; after Normalize an int or bool
// step is at least 1.
float TuningControl::CParamInfo::GetStep() const
{
    return PowF(10.0f, float(m_iStepExponent));
}

// The reference is the starting value that IsModified compares against; enum view starts on only
// when the value already matches an entry.
TuningControl::CValue::CValue(float value, const CParamInfo* pInfo)
    : m_fReference(value), m_fValue(value), m_pInfo(pInfo)
{
    m_bEnumView = m_bEnumAllowed && FindEnumIndex() >= 0;
}

// Returns the first entry whose number lies strictly within half a step of the value, else -1;
// with step 1, the value 0.4 matches an entry at 0, while 0.5 matches neither 0 nor 1.
int TuningControl::CValue::FindEnumIndex() const
{
    const float halfStep = 0.5f * m_pInfo->GetStep();
    const auto& entries = m_pInfo->m_Enumeration;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (FabsF(entries[i].second - m_fValue) < halfStep)
            return int(i);
    }
    return -1;
}

// Minimum, then maximum, then the bool rule: with a bool maximum of 0.5, setting 3 clamps to 0.5,
// which is true and so ends as 1.
void TuningControl::CValue::Clamp()
{
    if (m_pInfo->m_bHasMin && m_fValue < m_pInfo->m_fMin)
        m_fValue = m_pInfo->m_fMin;
    if (m_pInfo->m_bHasMax && m_fValue > m_pInfo->m_fMax)
        m_fValue = m_pInfo->m_fMax;
    if (m_pInfo->m_iType == kTypeBool)
        m_fValue = IsTrue() ? 1.0f : 0.0f;
}

void TuningControl::CValue::SetValue(float value)
{
    m_fValue = value;
    Clamp();
}

bool TuningControl::CValue::IsTrue() const
{
    return FabsF(m_fValue) > kTrueEpsilon;
}

// Text being typed wins over everything, then the enumeration name when enum view is on, then the
// number by type, where an int truncates toward zero, so -3.7 shows as -3.
std::string TuningControl::CValue::ToString() const
{
    if (!m_strTyped.empty())
        return m_strTyped;
    if (m_bEnumView)
    {
        const int index = FindEnumIndex();
        return index < 0 ? std::string("--Undefined--") : m_pInfo->m_Enumeration[index].first;
    }
    switch (m_pInfo->m_iType)
    {
    case kTypeFloat:
        return FormatTemp("%.10f", double(m_fValue));
    case kTypeInt:
        return FormatTemp("%i", int(m_fValue));
    case kTypeBool:
        return IsTrue() ? "true" : "false";
    default:
        // An unknown type logs an internal error and shows as empty text.
        LogTuningError(kTuningLineUnknownValueType);
        return std::string();
    }
}

// Returns false when nothing was typed; otherwise the value is set only if a number prefix parses,
// the result is the parser's whole flag, and the typed text and enum view are dropped either way.
bool TuningControl::CValue::CommitText()
{
    if (m_strTyped.empty())
        return false;
    float number = 0.0f;
    bool whole = false;
    if (ParseNumberPrefix(m_strTyped, number, whole))
        SetValue(number);
    m_strTyped.clear();
    m_bEnumView = false;
    return whole;
}

// Leaves.

int TuningControl::CLeaf::GetLineCount() const
{
    // A hidden leaf takes no line; an expanded vector leaf takes its header plus one line per
    // element, and any other leaf takes one line.
    if (!IsVisible())
        return 0;
    if (m_Info.m_bVector && m_bExpanded)
        return 1 + GetValueCount();
    return 1;
}

TuningControl::CNode::CLineHit TuningControl::CLeaf::GetNodeAtLine(int line, const std::string& path)
{
    CLineHit hit;
    hit.m_pNode = this;
    hit.m_iElement = m_Info.m_bVector ? line - 1 : 0;
    hit.m_strPath = path;
    return hit;
}

// Shrinking moves the trailing slots into m_RetiredValues instead of destroying them, so a pointer
// handed out by GetValuePointer still points at live memory; growing appends new slots holding 0.
void TuningControl::CLeaf::ResizeValues(size_t count)
{
    while (m_Values.size() > count)
    {
        m_RetiredValues.push_back(std::move(m_Values.back()));
        m_Values.pop_back();
    }
    while (m_Values.size() < count)
        m_Values.push_back(std::make_unique<CValue>(0.0f, &m_Info));
}

void TuningControl::CLeaf::Set(const CParamInfo& info, const std::vector<float>& values)
{
    // Each value points at m_Info, this leaf's own copy, so the description is copied before the
    // values are built.
    m_Info = info;
    m_Info.Normalize();
    // A leaf always holds at least one value.
    const std::vector<float>& numbers = values.empty() ? std::vector<float>{0.0f} : values;
    // Existing slots are reused and assigned in place, so value addresses stay put across a
    // reload.
    ResizeValues(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i)
        *m_Values[i] = CValue(numbers[i], &m_Info);
}

void TuningControl::CLeaf::SetInfo(const CParamInfo& info)
{
    m_Info = info;
    m_Info.Normalize();
    for (auto& value : m_Values)
        value->m_pInfo = &m_Info;
}

void TuningControl::CLeaf::RemoveElement(int index)
{
    const int count = GetValueCount();
    // A leaf keeps at least one element, and an index outside the range does nothing.
    if (count < 2 || index < 0 || index >= count)
        return;
    // Later elements are copied one slot down and the last slot is retired, so the slots before
    // the index keep their addresses and contents.
    for (int i = index; i + 1 < count; ++i)
        *m_Values[i] = *m_Values[i + 1];
    ResizeValues(count - 1);
}

void TuningControl::CLeaf::InsertElement(int index)
{
    // The new element goes after index: -1 puts it first, and an index past the end appends, e.g.
    // index 5 with 2 elements gives position 2.
    const int position = std::clamp(index + 1, 0, GetValueCount());
    ResizeValues(m_Values.size() + 1);
    // Shifts from the back so each copy reads a slot that has not been overwritten yet.
    for (int i = GetValueCount() - 1; i > position; --i)
        *m_Values[i] = *m_Values[i - 1];
    *m_Values[position] = CValue(0.0f, &m_Info);
}

bool TuningControl::CLeaf::SetEnumView(int index, bool on)
{
    CValue& value = GetValue(index);
    // Enum view turns on only when the description has an enumeration; the return says whether it
    // ended up on.
    value.m_bEnumView = on && !m_Info.m_Enumeration.empty();
    return value.m_bEnumView;
}

bool TuningControl::CLeaf::IsModified() const
{
    // Leaves outside the current filter never count as modified.
    if (!m_bFilterMatch)
        return false;
    return std::any_of(m_Values.begin(), m_Values.end(), [](const std::unique_ptr<CValue>& value) {
        return FabsF(value->m_fValue - value->m_fReference) > kModifiedEpsilon;
    });
}

std::vector<float> TuningControl::CLeaf::GetValues() const
{
    std::vector<float> values;
    values.reserve(m_Values.size());
    for (const auto& value : m_Values)
        values.push_back(value->m_fValue);
    return values;
}

float* TuningControl::CLeaf::GetValuePointer()
{
    // Handing out the live first value unhides the leaf and marks that value used; the address
    // stays valid because slots are held by pointer and reused in place.
    m_Info.m_bHidden = false;
    m_Values[0]->m_bUsed = true;
    return &m_Values[0]->m_fValue;
}

std::vector<float> TuningControl::CLeaf::CopyValues()
{
    // Like GetValuePointer but for every element, and returns a copy of the numbers instead of an
    // address.
    m_Info.m_bHidden = false;
    for (auto& value : m_Values)
        value->m_bUsed = true;
    return GetValues();
}

// Branches.

void TuningControl::CBranch::SetExpanded(bool expanded)
{
    // An explicit expand or collapse drops the filter's openings in the whole subtree, so the
    // user's choice decides from then on.
    m_bExpanded = expanded;
    ClearOpenedByFilter();
}

void TuningControl::CBranch::ClearOpenedByFilter()
{
    m_bOpenedByFilter = false;
    for (auto& child : m_Branches)
        child.second.ClearOpenedByFilter();
}

bool TuningControl::CBranch::IsOpenedByFilterBelow() const
{
    // Searches the whole subtree, so a match opened deep down keeps every branch above it
    // expanded.
    return std::any_of(m_Branches.begin(), m_Branches.end(), [](const auto& child) {
        return child.second.m_bOpenedByFilter || child.second.IsOpenedByFilterBelow();
    });
}

bool TuningControl::CBranch::IsExpanded() const
{
    return m_bExpanded || m_bOpenedByFilter || IsOpenedByFilterBelow();
}

int TuningControl::CBranch::GetLineCount() const
{
    // Invisible branches take no line and collapsed ones only their header; otherwise child
    // branches are counted before leaves, the same order GetNodeAtLine and GetLineOfPath walk.
    if (!IsVisible())
        return 0;
    if (!IsExpanded())
        return 1;
    int count = 1;
    for (const auto& child : m_Branches)
        count += child.second.GetLineCount();
    for (const auto& child : m_Leaves)
        count += child.second.GetLineCount();
    return count;
}

TuningControl::CNode::CLineHit TuningControl::CBranch::GetNodeAtLine(int line, const std::string& path)
{
    if (line == 0)
    {
        CLineHit hit;
        hit.m_pNode = this;
        hit.m_iElement = -1;
        hit.m_strPath = path;
        return hit;
    }
    int offset = 1;
    // Each child owns the lines from offset up to offset plus its count; the matching child gets
    // the line relative to its own header and the path extended by its name.
    auto visit = [&](CNode& child, const std::string& name, CLineHit& hit) {
        const int count = child.GetLineCount();
        if (line >= offset && line < offset + count)
        {
            hit = child.GetNodeAtLine(line - offset, JoinTuningPath(path, name));
            return true;
        }
        offset += count;
        return false;
    };
    CLineHit hit;
    for (auto& child : m_Branches)
    {
        if (visit(child.second, child.first, hit))
            return hit;
    }
    for (auto& child : m_Leaves)
    {
        if (visit(child.second, child.first, hit))
            return hit;
    }
    // A line past the last child gives an empty hit with no node.
    return CLineHit();
}

bool TuningControl::CBranch::IsHidden() const
{
    // Forced visibility overrides the children; otherwise a branch with no children counts as
    // hidden and as not visible.
    if (m_bForcedVisible)
        return false;
    return std::all_of(m_Branches.begin(), m_Branches.end(), [](const auto& c) { return c.second.IsHidden(); }) &&
           std::all_of(m_Leaves.begin(), m_Leaves.end(), [](const auto& c) { return c.second.IsHidden(); });
}

bool TuningControl::CBranch::IsVisible() const
{
    // Visible as soon as any child is, so one shown leaf keeps every branch above it on screen.
    if (m_bForcedVisible)
        return true;
    return std::any_of(m_Branches.begin(), m_Branches.end(), [](const auto& c) { return c.second.IsVisible(); }) ||
           std::any_of(m_Leaves.begin(), m_Leaves.end(), [](const auto& c) { return c.second.IsVisible(); });
}

// A branch has no hidden flag of its own: this hides every leaf below, and its visibility then
// follows from theirs.
void TuningControl::CBranch::Hide()
{
    for (auto& child : m_Branches)
        child.second.Hide();
    for (auto& child : m_Leaves)
        child.second.Hide();
}

void TuningControl::CBranch::SetFilterMatch(bool match)
{
    for (auto& child : m_Branches)
        child.second.SetFilterMatch(match);
    for (auto& child : m_Leaves)
        child.second.SetFilterMatch(match);
}

TuningControl::CBranch* TuningControl::CBranch::FindChildBranch(const std::string& name)
{
    // The index maps names to entries of m_Branches, so those entries must keep their addresses
    // while the index holds them.
    const auto found = m_BranchIndex.find(name);
    return found == m_BranchIndex.end() ? nullptr : found->second;
}

TuningControl::CLeaf* TuningControl::CBranch::FindChildLeaf(const std::string& name)
{
    const auto found = m_LeafIndex.find(name);
    return found == m_LeafIndex.end() ? nullptr : found->second;
}

// All components but the last name branches and the last names a leaf; an empty path or any
// missing branch gives null.
TuningControl::CLeaf* TuningControl::CBranch::FindLeaf(const std::vector<std::string>& components)
{
    if (components.empty())
        return nullptr;
    CBranch* branch = this;
    for (size_t i = 0; i + 1 < components.size() && branch; ++i)
        branch = branch->FindChildBranch(components[i]);
    return branch ? branch->FindChildLeaf(components.back()) : nullptr;
}

// Every component names a branch; an empty path returns this branch.
TuningControl::CBranch* TuningControl::CBranch::FindBranch(const std::vector<std::string>& components)
{
    CBranch* branch = this;
    for (size_t i = 0; i < components.size() && branch; ++i)
        branch = branch->FindChildBranch(components[i]);
    return branch;
}

// No duplicate check is made here; AddParameter looks the name up first.
TuningControl::CBranch& TuningControl::CBranch::AppendBranch(const std::string& name)
{
    m_Branches.emplace_back(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple());
    CBranch& branch = m_Branches.back().second;
    m_BranchIndex.emplace(name, &branch);
    return branch;
}

TuningControl::CLeaf& TuningControl::CBranch::AppendLeaf(const std::string& name)
{
    m_Leaves.emplace_back(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple());
    CLeaf& leaf = m_Leaves.back().second;
    m_LeafIndex.emplace(name, &leaf);
    return leaf;
}

// Missing branches are appended, so children keep insertion order; an existing leaf is reused,
// keeping flags such as m_bExpanded, and only its description and values are replaced. Branches
// and leaves are looked up separately, so one name can be both. An empty path names a leaf with an
// empty name in this branch.
TuningControl::CLeaf& TuningControl::CBranch::AddParameter(const std::vector<std::string>& components,
                                                           const CParamInfo& info, const std::vector<float>& values)
{
    CBranch* branch = this;
    for (size_t i = 0; i + 1 < components.size(); ++i)
    {
        CBranch* child = branch->FindChildBranch(components[i]);
        branch = child ? child : &branch->AppendBranch(components[i]);
    }
    const std::string name = components.empty() ? std::string() : components.back();
    CLeaf* leaf = branch->FindChildLeaf(name);
    if (!leaf)
        leaf = &branch->AppendLeaf(name);
    leaf->Set(info, values);
    return *leaf;
}

bool TuningControl::CBranch::IsModified() const
{
    return std::any_of(m_Branches.begin(), m_Branches.end(), [](const auto& c) { return c.second.IsModified(); }) ||
           std::any_of(m_Leaves.begin(), m_Leaves.end(), [](const auto& c) { return c.second.IsModified(); });
}

// Forced-visible branches keep their own expansion flag while their children and all leaves below
// still get the new one; openings made by the filter stay as they are.
void TuningControl::CBranch::SetExpandedRecursive(bool expanded)
{
    if (!m_bForcedVisible)
        m_bExpanded = expanded;
    for (auto& child : m_Branches)
        child.second.SetExpandedRecursive(expanded);
    for (auto& child : m_Leaves)
        child.second.m_bExpanded = expanded;
}

void TuningControl::CBranch::ClearSelection()
{
    m_bSelected = false;
    for (auto& child : m_Branches)
        child.second.ClearSelection();
    for (auto& child : m_Leaves)
        child.second.m_bSelected = false;
}

// Expands each branch along the path, though not this branch itself, and stops quietly at the
// first missing name.
void TuningControl::CBranch::OpenPath(const std::vector<std::string>& components)
{
    CBranch* branch = this;
    for (const std::string& name : components)
    {
        branch = branch->FindChildBranch(name);
        if (!branch)
            return;
        branch->SetExpanded(true);
    }
}

// Counts this branch's header as 0 and branches before leaves. An empty path or an unknown
// top-level name gives 0; an invisible target, or a longer path whose first name is no branch,
// gives a negative number. A vector leaf's element e sits e+2 lines past the lines before it, so
// element -1 is its header: in A holding x and then v, v[1] is at 1+2+1 = 4, and at 5 from the
// root.
int TuningControl::CBranch::GetLineOfPath(const std::vector<std::string>& components, int element) const
{
    if (components.empty())
        return 0;
    // Sums stay in 64 bits: an invisible target's INT_MIN must not wrap around.
    int64_t sum = 0;
    for (const auto& child : m_Branches)
    {
        if (child.first == components[0])
        {
            if (!child.second.IsVisible())
                return INT_MIN;
            const std::vector<std::string> rest(components.begin() + 1, components.end());
            // The child's own answer is shifted by the lines before it plus this branch's header.
            const int64_t line = int64_t(child.second.GetLineOfPath(rest, element)) + sum + 1;
            return int(std::max<int64_t>(line, INT_MIN));
        }
        sum += child.second.GetLineCount();
    }
    // A longer path whose first name is no branch cannot reach a leaf.
    if (components.size() > 1)
        return INT_MIN;
    for (const auto& child : m_Leaves)
    {
        if (child.first == components[0])
        {
            if (!child.second.IsVisible())
                return INT_MIN;
            if (child.second.GetInfo().m_bVector)
                return int(sum + 2 + element);
            return int(sum + 1);
        }
        sum += child.second.GetLineCount();
    }
    return 0;
}

// Compares components as substrings of the upper-cased child names. A matching branch consumes the
// component and a non-matching one passes it on, so a component can match at any depth; a leaf
// matches only against the last component, and a branch matching the last one matches its whole
// subtree. The parent of any match gets m_bOpenedByFilter, which only SetExpanded or
// ClearOpenedByFilter clears. For A then V, branch A takes A and its leaf v takes V, while the
// leaf y under B is set unmatched.
void TuningControl::CBranch::MatchFilter(const std::vector<std::string>& components, size_t first)
{
    // Past the last component, everything below matches.
    if (first >= components.size())
    {
        SetFilterMatch(true);
        return;
    }
    const std::string& component = components[first];
    for (auto& child : m_Branches)
    {
        if (UpperCase(child.first).find(component) != std::string::npos)
        {
            child.second.MatchFilter(components, first + 1);
            if (first + 1 == components.size())
                m_bOpenedByFilter = true;
        }
        else
        {
            child.second.MatchFilter(components, first);
        }
    }
    for (auto& child : m_Leaves)
    {
        const bool match =
            first + 1 == components.size() && UpperCase(child.first).find(component) != std::string::npos;
        child.second.SetFilterMatch(match);
        if (match)
            m_bOpenedByFilter = true;
    }
}
