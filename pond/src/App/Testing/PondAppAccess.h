// What the tests and the benchmarks see of the application's parts: the application keeps its
// components to itself, and this is the one seam through which a test or a benchmark reaches them.
#pragma once

#include "App/PondwickApp.h"
#include "Dragonflies/PondDragonfly.h"

class CPondAppAccess
{
public:
    static Scene* GetScene(const CPondwickApp& app) { return app.GetMainScene(); }
    static const CDragonfly& Dragonfly(const CPondwickApp& app) { return app.m_pDragonfly->Dragonfly(); }
};
