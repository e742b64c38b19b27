// What the tests and the benchmarks see of the application's parts: the application keeps its
// components to itself, and this is the one seam through which a test or a benchmark reaches them.
#pragma once

#include "App/PondwickApp.h"
#include "Dragonflies/PondDragonfly.h"
#include "Fish/PondFish.h"
#include "Lighting/CausticPass.h"
#include "Lighting/PondShadows.h"

#include <memory>
#include <utility>
#include <vector>

class CPondAppAccess
{
public:
    static Scene* GetScene(const CPondwickApp& app) { return app.GetMainScene(); }
    // The scene cameras the pond switches between, the frame's passes and the floating plants in
    // their order (none before their set-up).
    static const std::vector<Camera*>& Cameras(const CPondwickApp& app) { return app.m_Cameras; }
    static CFramePasses& FramePasses(CPondwickApp& app) { return app.m_Passes; }
    static const std::vector<WaterlilyRecord>& Waterlilies(const CPondwickApp& app)
    {
        static const std::vector<WaterlilyRecord> kNone;
        return app.m_pPlants ? app.m_pPlants->GetRecords() : kNone;
    }
    static const std::vector<std::shared_ptr<CBumpEffectVariables>>& BumpEffectVariables(const CPondwickApp& app)
    {
        return app.m_Shading.GetShadingValues();
    }
    // Steps of the frame, run alone.
    static void UpdateFish(CPondwickApp& app) { app.UpdateFish(); }
    static void DrawVisibleRect(CPondwickApp& app) { app.DrawVisibleRect(); }
    static void UpdateDragonfly(CPondwickApp& app) { app.UpdateDragonfly(); }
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
    // Made with the scene (initialised from quality 3 on); null before the assembly and after the release.
    static CCausticPass* Caustic(const CPondwickApp& app) { return app.m_pCaustic.get(); }
    // From quality 4 with a pond camera; null otherwise and after the release.
    static CPondShadows* Shadows(const CPondwickApp& app) { return app.m_pShadows.get(); }
    // Null without the shadows or without the light camera.
    static CShadowRenderer* ShadowRenderer(const CPondwickApp& app)
    {
        return app.m_pShadows ? app.m_pShadows->GetRenderer() : nullptr;
    }
};
