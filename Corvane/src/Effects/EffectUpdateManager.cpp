/*
 * Keeps raw listener pointers in registration order and passes each effect update to every
 * listener; the list does not own them.
 */
#include "Engine/Effects/EffectUpdateManager.h"

#include <algorithm>

void EffectUpdateManager::AddObserver(IEffectUpdateListener* observer)
{
    m_Observers.push_back(observer);
}

void EffectUpdateManager::RemoveObserver(IEffectUpdateListener* observer)
{
    // Erase-remove drops every copy of the pointer, so a listener added twice is fully removed.
    m_Observers.erase(std::remove(m_Observers.begin(), m_Observers.end(), observer), m_Observers.end());
}

void EffectUpdateManager::NotifyEffectUpdated(const std::weak_ptr<Effect>& effect)
{
    // Indexing rather than iterators keeps the loop valid if a listener adds an observer during
    // the callback, because push_back may reallocate.
    for (size_t i = 0; i < m_Observers.size(); ++i)
        m_Observers[i]->OnEffectUpdated(effect);
}
