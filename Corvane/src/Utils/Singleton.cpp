#include "Engine/Utils/Singleton.h"

#include <algorithm>
#include <vector>

namespace
{
// Never destroyed, so that it serves instances made while statics are constructed and the teardown
// below, whatever the order of static destruction.
std::vector<void (*)()>& DestroyFunctions()
{
    static auto* const list = new std::vector<void (*)()>();
    return *list;
}

// Constant-initialised: still readable after its file's statics are destroyed.
bool g_bClosed = false;

// Made while the program's statics are constructed, so it is destroyed after the statics made later
// (function-local ones among them), which may still use the instances.
struct SExitTeardown
{
    ~SExitTeardown() { CloseSingletons(); }
};
SExitTeardown g_ExitTeardown;
}  // namespace

void ResetSingletons()
{
    // A destructor may make another instance: take them from the end until none is left.
    std::vector<void (*)()>& list = DestroyFunctions();
    while (!list.empty())
    {
        void (*const destroy)() = list.back();
        list.pop_back();
        destroy();
    }
}

void CloseSingletons()
{
    g_bClosed = true;
    ResetSingletons();
}

namespace SingletonList
{
void Join(void (*destroy)())
{
    std::vector<void (*)()>& list = DestroyFunctions();
    list.erase(std::remove(list.begin(), list.end(), destroy), list.end());
    list.push_back(destroy);
}

bool IsClosed()
{
    return g_bClosed;
}
}  // namespace SingletonList
