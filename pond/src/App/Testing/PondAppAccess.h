// What the tests and the benchmarks see of the application's parts: the application keeps its
// components to itself, and this is the one seam through which a test or a benchmark reaches them.
#pragma once

#include "App/PondwickApp.h"

class CPondAppAccess
{
public:
    static Scene* GetScene(const CPondwickApp& app) { return app.GetMainScene(); }
    // Null without a pond camera.
    static const CCameraLogic* CameraLogic(const CPondwickApp& app) { return app.m_pCameraLogic.get(); }
};
