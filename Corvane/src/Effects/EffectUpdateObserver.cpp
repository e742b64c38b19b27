#include "Engine/Effects/EffectUpdateObserver.h"

#include "Engine/Effects/EffectManager.h"
#include "Engine/Storage/MainStorage.h"

#include <algorithm>

void EffectUpdateManager::AddObserver(EffectUpdateObserver* observer)
{
    m_Observers.push_back(observer);
}

void EffectUpdateManager::RemoveObserver(EffectUpdateObserver* observer)
{
    m_Observers.erase(std::remove(m_Observers.begin(), m_Observers.end(), observer), m_Observers.end());
}

void EffectUpdateManager::NotifyEffectUpdated(const std::weak_ptr<Effect>& effect)
{
    for (size_t i = 0; i < m_Observers.size(); ++i)
        m_Observers[i]->OnEffectUpdated(effect);
}

EffectUpdateObserver::EffectUpdateObserver()
{
    if (EffectManager* const library = EffectManager::GetInstance(Storage::GetMainStorage()))
        library->AddObserver(this);
}

EffectUpdateObserver::EffectUpdateObserver(const EffectUpdateObserver&) : EffectUpdateObserver()
{
}

EffectUpdateObserver::~EffectUpdateObserver()
{
    if (EffectManager* const library = EffectManager::PeekInstance())
        library->RemoveObserver(this);
}
