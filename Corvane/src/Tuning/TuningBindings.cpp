// Access by dotted path, callback bindings and alias rules of the tuning control.
#include "Engine/Tuning/TuningControl.h"

#include "Tuning/TuningInternal.h"

#include <set>

namespace
{
// Reads each of the binding's paths through GetValuePointer, left to right as a braced list
// guarantees, so a missing leaf is created with 0 and each leaf is marked used. The callback gets
// these values in path order, not the value that triggered the call.
template <class Binding, size_t... I>
void CallWithCurrentValues(TuningControl& control, const Binding& binding, std::index_sequence<I...>)
{
    const float values[] = {*control.GetValuePointer(binding.m_Paths[I])...};
    binding.m_Callback(values[I]...);
}

// Expands N into the index pack that CallWithCurrentValues needs to spread the array over the
// callback's arguments.
template <class Callback, size_t N>
void CallBinding(TuningControl& control, const TuningControl::CBinding<Callback, N>& binding)
{
    CallWithCurrentValues(control, binding, std::make_index_sequence<N>());
}

// A binding with several paths is stored once under each of them, so a change to any one of its
// paths reaches it; a binding that names the same path twice is called twice.
template <class Table>
void CallBindingsOf(TuningControl& control, const Table& table, const std::string& path)
{
    const auto range = table.equal_range(path);
    for (auto it = range.first; it != range.second; ++it)
        CallBinding(control, it->second);
}

// Walks every stored entry, so a binding of three paths runs three times (the ApplyAllBindings
// test counts 3 calls).
template <class Table>
void CallEveryBinding(TuningControl& control, const Table& table)
{
    for (const auto& entry : table)
        CallBinding(control, entry.second);
}

// Inserts the binding under each of its paths, makes the leaves exist (last path first, so that
// new leaves appear in that order) and calls the callback once.
template <class Callback, size_t N>
void Bind(TuningControl& control, std::multimap<std::string, TuningControl::CBinding<Callback, N>>& table,
          const TuningControl::CBinding<Callback, N>& binding)
{
    for (const std::string& path : binding.m_Paths)
        table.emplace(path, binding);
    // Counting down with i-- > 0 stops after index 0 without the unsigned index wrapping.
    for (size_t i = N; i-- > 0;)
        control.GetValuePointer(binding.m_Paths[i]);
    CallBinding(control, binding);
}

// regex_match must match the whole key. erase returns the following iterator, which keeps the walk
// valid. A multi-path binding leaves only the entries whose key matches and stays under its other
// paths.
template <class Table>
void EraseMatching(Table& table, const std::regex& pattern)
{
    for (auto it = table.begin(); it != table.end();)
        it = std::regex_match(it->first, pattern) ? table.erase(it) : std::next(it);
}
}  // namespace

// Creates the leaf if needed and calls its GetValuePointer, which, unlike GetLeaf, marks the value
// used and un-hides the leaf (the access tests show both).
TuningControl::CLeaf* TuningControl::UseLeaf(const std::string& path, bool vector)
{
    CLeaf* leaf = m_pWalker->GetLeaf(path, vector);
    leaf->GetValuePointer();
    return leaf;
}

// Goes through GetValuePointer, so reading a missing path creates it with 0.
float TuningControl::ReadValue(const std::string& path)
{
    return *GetValuePointer(path);
}

// Uses the same empty-path rule as CPathWalker::GetLeaf, so it looks for exactly the leaf that
// GetLeaf would create; it never creates one.
bool TuningControl::HasParameter(const std::string& path)
{
    std::vector<std::string> components = SplitTuningPath(path);
    if (components.empty())
        components.emplace_back();
    return m_pRoot->FindLeaf(components) != nullptr;
}

float* TuningControl::GetValuePointer(const std::string& path)
{
    return UseLeaf(path, false)->GetValuePointer();
}

// The default is written only into a leaf that did not exist, so a loaded 2 stays 2. The new
// leaf's reference stays 0, so a default of 5 shows as modified.
float* TuningControl::GetValuePointerWithDefault(const std::string& path, float value)
{
    if (!HasParameter(path))
        UseLeaf(path, false)->GetValue(0).m_fValue = value;
    return GetValuePointer(path);
}

// Unlike GetValuePointerWithDefault, an existing leaf is un-hidden here without being marked used;
// only a new leaf, made through UseLeaf, is marked used.
TuningControl::CValue* TuningControl::GetValueRecordWithDefault(const std::string& path, float value)
{
    if (!HasParameter(path))
        UseLeaf(path, false)->GetValue(0).m_fValue = value;
    CLeaf* leaf = m_pWalker->GetLeaf(path, false);
    leaf->GetInfo().m_bHidden = false;
    return &leaf->GetValue(0);
}

// The vector flag takes effect only when the leaf is created; an existing leaf is copied as it is.
std::vector<float> TuningControl::GetVector(const std::string& path)
{
    return m_pWalker->GetLeaf(path, true)->CopyValues();
}

// One-path bindings are kept as bare callbacks keyed by the path and are called at once with the
// current value; an empty callback throws std::bad_function_call at that call.
void TuningControl::BindCallback(const std::string& path, const Callback1& callback)
{
    m_Bindings1.emplace(path, callback);
    callback(ReadValue(path));
}

void TuningControl::BindCallback2(const std::string& path1, const std::string& path2, const Callback2& callback)
{
    // Bind creates path2 before path1, so new leaves appear under a branch in the reverse order of
    // the arguments.
    Bind(*this, m_Bindings2, CBinding<Callback2, 2>{callback, {path1, path2}});
}

void TuningControl::BindCallback3(const std::string& path1, const std::string& path2, const std::string& path3,
                                  const Callback3& callback)
{
    Bind(*this, m_Bindings3, CBinding<Callback3, 3>{callback, {path1, path2, path3}});
}

void TuningControl::BindCallback4(const std::string& path1, const std::string& path2, const std::string& path3,
                                  const std::string& path4, const Callback4& callback)
{
    Bind(*this, m_Bindings4, CBinding<Callback4, 4>{callback, {path1, path2, path3, path4}});
}

void TuningControl::BindCallback5(const std::string& path1, const std::string& path2, const std::string& path3,
                                  const std::string& path4, const std::string& path5, const Callback5& callback)
{
    Bind(*this, m_Bindings5, CBinding<Callback5, 5>{callback, {path1, path2, path3, path4, path5}});
}

// One-path callbacks get the value passed in. The multi-path ones ignore it and read every path
// from the tree, so they see the stored values rather than this argument.
void TuningControl::CallBindings(const std::string& path, float value)
{
    const auto range = m_Bindings1.equal_range(path);
    for (auto it = range.first; it != range.second; ++it)
        it->second(value);
    CallBindingsOf(*this, m_Bindings2, path);
    CallBindingsOf(*this, m_Bindings3, path);
    CallBindingsOf(*this, m_Bindings4, path);
    CallBindingsOf(*this, m_Bindings5, path);
}

// The change handler hears of the change before any binding runs; the value is passed on, not
// written into the tree.
void TuningControl::NotifyChanged(float value, const std::string& path)
{
    if (m_pChangeHandler)
        m_pChangeHandler->OnParameterChanged(path, value);
    CallBindings(path, value);
}

void TuningControl::ApplyBindings(const std::string& path)
{
    CallBindings(path, ReadValue(path));
}

// Each one-path entry runs once with its path's current value; a multi-path binding runs once for
// each path it names.
void TuningControl::ApplyAllBindings()
{
    for (const auto& entry : m_Bindings1)
        entry.second(ReadValue(entry.first));
    CallEveryBinding(*this, m_Bindings2);
    CallEveryBinding(*this, m_Bindings3);
    CallEveryBinding(*this, m_Bindings4);
    CallEveryBinding(*this, m_Bindings5);
}

std::string TuningControl::RewritePath(const std::string& path) const
{
    for (const CPathAlias& alias : m_Aliases)
    {
        std::smatch match;
        if (!std::regex_match(path, match, alias.m_Pattern))
            continue;
        const std::string& replacement = alias.m_strReplacement;
        std::string result;
        for (size_t i = 0; i < replacement.size(); ++i)
        {
            const char c = replacement[i];
            if (c == '&')
            {
                result += match.str(0);
            }
            else if (c == '\\' && i + 1 < replacement.size())
            {
                const char next = replacement[++i];
                if (next >= '0' && next <= '9')
                {
                    const size_t group = size_t(next - '0');
                    if (group < match.size())
                        result += match.str(group);
                }
                else
                {
                    result += next;
                }
            }
            else if (c != '\\')
            {
                result += c;
            }
        }
        return result;
    }
    return std::string();
}

void TuningControl::AddPathAlias(const std::string& pattern, const std::string& replacement)
{
    // Appended, so an alias added earlier wins over this one for a path that both match.
    m_Aliases.push_back(CPathAlias{std::regex(pattern, std::regex::ECMAScript), replacement});

    std::vector<std::pair<std::string, std::string>> moves;
    std::set<std::string> newKeys;
    // upper_bound skips the other entries of the same key, so each bound path is rewritten once.
    // The moves are collected first because changing the map during this walk would invalidate the
    // iterator.
    for (auto it = m_Bindings1.begin(); it != m_Bindings1.end(); it = m_Bindings1.upper_bound(it->first))
    {
        const std::string rewritten = RewritePath(it->first);
        // A rule that maps a path onto itself must not drop that path's bindings.
        if (rewritten.empty() || rewritten == it->first)
            continue;
        moves.emplace_back(it->first, rewritten);
        newKeys.insert(rewritten);
    }
    for (const auto& move : moves)
    {
        const auto range = m_Bindings1.equal_range(move.first);
        // The callbacks are copied before erase, which removes every entry of the old path and
        // invalidates range.
        const std::vector<Callback1> callbacks = [&] {
            std::vector<Callback1> list;
            for (auto it = range.first; it != range.second; ++it)
                list.push_back(it->second);
            return list;
        }();
        m_Bindings1.erase(move.first);
        for (const Callback1& callback : callbacks)
            m_Bindings1.emplace(move.second, callback);
        // The old leaf is hidden but keeps its value.
        m_pWalker->GetLeaf(move.first, false)->Hide();
    }
    // newKeys is a set, so a path that several old paths move onto is applied once, and its
    // ApplyBindings also runs any bindings it already had.
    for (const std::string& key : newKeys)
    {
        // A target path that did not exist gets 0, so the moved callbacks see 0 rather than the
        // old path's value (0.7 in the alias test gives 0).
        if (!HasParameter(key))
            UseLeaf(key, false)->GetValue(0).m_fValue = 0.0f;
        UseLeaf(key, false);
        ApplyBindings(key);
    }
}

void TuningControl::UnbindMatching(const std::string& pattern)
{
    // The pattern must match an entry's whole path; only the one-path to four-path tables are
    // searched.
    const std::regex expression(pattern, std::regex::ECMAScript);
    EraseMatching(m_Bindings1, expression);
    EraseMatching(m_Bindings2, expression);
    EraseMatching(m_Bindings3, expression);
    EraseMatching(m_Bindings4, expression);
}
