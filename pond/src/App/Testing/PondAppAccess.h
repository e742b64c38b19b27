// What the tests and the benchmarks see of the application's parts: the application keeps its
// components to itself, and this is the one seam through which a test or a benchmark reaches them.
#pragma once

#include "App/PondwickApp.h"
#include "Dragonflies/PondDragonfly.h"
#include "Fish/PondFish.h"

#include <memory>
#include <utility>

class CPondAppAccess
{
public:
    static Scene* GetScene(const CPondwickApp& app) { return app.GetMainScene(); }
    // The pond's water; its surface is null before the water set-up and after the release.
    static CPondWater& Water(const CPondwickApp& app) { return *app.m_pWater; }
    static CPondFish& Fish(CPondwickApp& app) { return *app.m_pFish; }
    // Before the scene assembly: the fish take their courses from the source.
    static void GiveFishCourses(CPondwickApp& app, FishCourseSource courses)
    {
        app.m_pFish = std::make_unique<CPondFish>(app.Tuning(), app.m_PondSounds.SplashSelector(), std::move(courses));
    }
    static const CDragonfly& Dragonfly(const CPondwickApp& app) { return app.m_pDragonfly->Dragonfly(); }
    // Null without a pond camera.
    static const CCameraLogic* CameraLogic(const CPondwickApp& app) { return app.m_pCameraLogic.get(); }
};
