// A scene without a device for tests that build it object by object: the process's singletons are
// fresh when it is made and again after it goes.
//   const CScopedTestScene scene;
//   scene.Get().AddObject(std::make_unique<GeomObject>("Stone01"));
#pragma once

#include "Engine/Scene/Graph/Light.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Utils/Singleton.h"

#include "SceneTestRecords.h"
#include "ScopedManagerDevice.h"

#include <memory>
#include <string>

class CScopedTestScene
{
public:
    CScopedTestScene()
    {
        ResetSingletons();
        m_pScope = std::make_unique<CScopedManagerDevice>(nullptr);
        m_pScene = std::make_unique<Scene>();
    }
    ~CScopedTestScene()
    {
        m_pScene.reset();
        m_pScope.reset();
        ResetSingletons();
    }
    CScopedTestScene(const CScopedTestScene&) = delete;
    CScopedTestScene& operator=(const CScopedTestScene&) = delete;

    Scene& Get() const { return *m_pScene; }

    // A white point light at the origin.
    Light* AddPointLight(const std::string& name) const
    {
        return static_cast<Light*>(m_pScene->AddObject(std::make_unique<Light>(MakePointLightRecord(name))));
    }

private:
    std::unique_ptr<CScopedManagerDevice> m_pScope;
    std::unique_ptr<Scene> m_pScene;
};
