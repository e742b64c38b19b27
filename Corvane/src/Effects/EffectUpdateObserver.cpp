/*
 * Ties an observer's registration with the effect library to its lifetime. Construction, copying
 * included, registers with the instance for the main storage when there is one, and destruction
 * unregisters from whatever PeekInstance returns.
 */
#include "Engine/Effects/EffectUpdateObserver.h"

#include "Engine/Effects/EffectManager.h"
#include "Engine/Storage/MainStorage.h"

EffectUpdateObserver::EffectUpdateObserver()
{
    if (EffectManager* const library = EffectManager::GetInstance(Storage::GetMainStorage()))
        library->AddObserver(this);
}

// A copy registers itself as a new observer; nothing about the source's registration is carried
// over.
EffectUpdateObserver::EffectUpdateObserver(const EffectUpdateObserver&) : EffectUpdateObserver()
{
}

EffectUpdateObserver::~EffectUpdateObserver()
{
    if (EffectManager* const library = EffectManager::PeekInstance())
        library->RemoveObserver(this);
}
