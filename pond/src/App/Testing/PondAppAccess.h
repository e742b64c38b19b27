// What the tests and the benchmarks see of the application's parts: the application keeps its
// components to itself, and this is the one seam through which a test or a benchmark reaches them.
#pragma once

#include "App/PondwickApp.h"
#include "Lighting/CausticPass.h"
#include "Lighting/PondShadows.h"

class CPondAppAccess
{
public:
    static Scene* GetScene(const CPondwickApp& app) { return app.GetMainScene(); }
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
