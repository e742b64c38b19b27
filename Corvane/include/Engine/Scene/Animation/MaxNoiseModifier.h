// Displaces every vertex of a geometry object's meshes by 3-D noise around its rest position, as
// the modelling tool's noise modifier does: per axis strength, a spatial scale, a speed, a drift
// of the sample points, an optional falloff that grows with the distance from the object's origin
// and an optional fade with the distance from the camera. The rest positions are captured at the
// first application (the meshes' vertex buffers become dynamic then). Other objects are left alone.
#pragma once

#include "Engine/Scene/Animation/ObjectModifier.h"
#include "Engine/Utils/LocalTimer.h"

#include <d3dx9math.h>

#include <vector>

// The point displaced by noise at the time: the sample point is frequency x point, the noise time
// time x time scale. The block holds time scale, frequency and strength x, y, z.
void NoiseDisplacePoint(D3DXVECTOR3& out, const D3DXVECTOR3& point, float time, const float* parameters);

class MaxNoiseModifier : public ObjectModifier
{
public:
    MaxNoiseModifier() = default;

    void Apply(Object* object) override;
    // Captures the rest positions (once per mesh) and the falloff weights.
    void Setup(Object* object);

    void SetScale(float scale) { m_fScale = scale; }
    void SetSpeed(float speed) { m_fSpeed = speed; }
    void SetStrength(float x, float y, float z) { m_Strength = D3DXVECTOR3(x, y, z); }
    // Also makes the next application set up again.
    void SetTimeOffset(float offset);
    void SetFalloff(bool on);
    void SetDrift(float x, float y, float z, float speed);
    // Full effect up to near, none from far, linear between.
    void SetCameraFade(bool on, float fadeNear, float fadeFar);
    // Sets up again only when the time offset or the falloff changes.
    void SetParameters(float scale, float speed, float timeOffset, const D3DXVECTOR3& strength, bool falloff);

    // The camera the fade measures from, shared by all of them; not owned. Only its place in the
    // world is read, so any object will do.
    static void SetCamera(const Object* camera);
    static const Object* GetCamera();

private:
    struct SVertexRecord
    {
        D3DXVECTOR3 Rest;
        float fDistance = 0;
        float fWeight = 1;
    };

    bool FindFade(const Object& object, float& fade) const;

    float m_fScale = 1;
    float m_fSpeed = 1;
    float m_fTimeOffset = 0;
    // Every user sets the strength; a modifier that was given none does not move anything.
    D3DXVECTOR3 m_Strength{0, 0, 0};
    std::vector<std::vector<SVertexRecord>> m_Weights;
    std::vector<std::vector<D3DXVECTOR3>> m_RestPositions;
    bool m_bSetUp = false;
    bool m_bFalloff = false;
    float m_fTime = 0;
    CLocalTimer m_Timer;
    bool m_bCameraFade = false;
    float m_fFadeNear = 0;
    float m_fFadeFar = 100;
    float m_fLastTime = 0;
    D3DXVECTOR3 m_Drift{0, 0, 0};
    D3DXVECTOR3 m_DriftDirection{0, 0, 0};
    float m_fDriftSpeed = 0;
};
