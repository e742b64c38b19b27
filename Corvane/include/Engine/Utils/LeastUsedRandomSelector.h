// Fair random choice over a fixed set of items (camera numbers, sounds): each pick is uniform over
// the items picked least often so far, never the one picked last unless it is the only item, so with
// n items every block of n picks uses each item once and no item comes twice in a row.
//   CLeastUsedRandomSelector<int> cameras;
//   for (int i = 0; i < count; ++i) cameras.AddItem(i);
//   const int next = cameras.PickNext();
// Draws come from the renderer's one random sequence (DrawRandom). Main thread only: the candidate
// list is shared by every selector of one item type.
#pragma once

#include "Engine/Utils/RandomSource.h"

#include <algorithm>
#include <climits>
#include <vector>

template <class T>
class CLeastUsedRandomSelector
{
public:
    // Appended with a use count of 0; the next pick may then choose any least used item.
    void AddItem(const T& item)
    {
        m_Items.push_back(item);
        m_UseCounts.push_back(0);
        m_nCurrent = -1;
    }

    // The least used indices other than the last pick, in increasing order; the last pick alone
    // when it is the only item. Valid until the next call on any selector of this item type.
    const std::vector<int>& GetCandidates()
    {
        std::vector<int>& candidates = SharedCandidates();
        m_Excluded.push_back(m_nCurrent);
        candidates.clear();
        int least = INT_MAX;
        for (int i = 0; i < static_cast<int>(m_UseCounts.size()); ++i)
        {
            if (std::find(m_Excluded.begin(), m_Excluded.end(), i) != m_Excluded.end())
                continue;
            if (m_UseCounts[i] < least)
            {
                least = m_UseCounts[i];
                candidates.clear();
                candidates.push_back(i);
            }
            else if (m_UseCounts[i] == least)
            {
                candidates.push_back(i);
            }
        }
        if (candidates.empty() && m_nCurrent >= 0)
            candidates.push_back(m_nCurrent);
        m_Excluded.pop_back();
        return candidates;
    }

    // The chosen item, counted as used; the zero item when there are none (a null sound, camera 0).
    const T& PickNext()
    {
        if (!m_Items.empty())
        {
            const std::vector<int>& candidates = GetCandidates();
            // The remainder is taken as it comes, bias and all, as the runtime's rand gives it.
            if (candidates.empty())
                m_nCurrent = static_cast<int>(static_cast<unsigned>(DrawRandom()) % m_Items.size());
            else
                m_nCurrent = candidates[static_cast<unsigned>(DrawRandom()) % candidates.size()];
        }
        if (m_nCurrent >= 0 && m_nCurrent < static_cast<int>(m_UseCounts.size()))
            ++m_UseCounts[m_nCurrent];
        if (m_nCurrent >= 0 && m_nCurrent < static_cast<int>(m_Items.size()))
            return m_Items[m_nCurrent];
        return DefaultItem();
    }

    const std::vector<T>& GetItems() const { return m_Items; }
    const std::vector<int>& GetUseCounts() const { return m_UseCounts; }
    // The index of the last pick: 0 in a new selector, -1 right after an item was added.
    int GetCurrentIndex() const { return m_nCurrent; }
    // Empty between calls; GetCandidates holds the last pick in it for one computation.
    const std::vector<int>& GetExcluded() const { return m_Excluded; }

private:
    static std::vector<int>& SharedCandidates()
    {
        static std::vector<int> candidates;
        return candidates;
    }
    static const T& DefaultItem()
    {
        static const T item{};
        return item;
    }

    std::vector<T> m_Items;
    std::vector<int> m_UseCounts;
    int m_nCurrent = 0;
    std::vector<int> m_Excluded;
};
