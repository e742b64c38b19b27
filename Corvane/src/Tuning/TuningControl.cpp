/*
 * Provides the dotted-path text helpers shared by the tuning sources and the walker that finds or
 * creates a leaf for a path. It also holds the control's constructor, which makes the root branch
 * and gives the loader, walker and filter each a pointer to that root.
 */
#include "Engine/Tuning/TuningControl.h"

#include "Tuning/TuningInternal.h"

#include <algorithm>
#include <cctype>

std::string JoinTuningPath(const std::string& parent, const std::string& name)
{
    return parent.empty() ? name : parent + "." + name;
}

std::vector<std::string> SplitTuningPath(const std::string& path)
{
    std::vector<std::string> components;
    if (path.empty())
        return components;
    size_t start = 0;
    for (;;)
    {
        const size_t dot = path.find('.', start);
        // For the last component dot is npos and substr takes the rest, so "A..b" gives A, an
        // empty component and b.
        components.push_back(path.substr(start, dot - start));
        if (dot == std::string::npos)
            return components;
        start = dot + 1;
    }
}

std::string UpperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

TuningControl::CLeaf* TuningControl::CPathWalker::GetLeaf(const std::string& path, bool vector)
{
    m_Components = SplitTuningPath(path);
    // An empty path names one leaf with an empty name under the root.
    if (m_Components.empty())
        m_Components.emplace_back();
    if (CLeaf* leaf = m_pRoot->FindLeaf(m_Components))
        return leaf;
    CParamInfo info;
    info.m_bVector = vector;
    return &m_pRoot->AddParameter(m_Components, info, {0.0f});
}

TuningControl::TuningControl()
    : m_pRoot(std::make_unique<CBranch>())
{
    m_pRoot->m_bForcedVisible = true;
    m_pLoader = std::make_unique<CStructLoader>(m_pRoot.get());
    m_pWalker = std::make_unique<CPathWalker>(m_pRoot.get());
    m_pFilter = std::make_unique<CVisibleFilter>(m_pRoot.get());
}

TuningControl::~TuningControl() = default;
