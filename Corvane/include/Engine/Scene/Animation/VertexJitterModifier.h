// Moves every vertex of a geometry object's meshes back and forth between random targets on
// alternate sides of its rest position, per active axis; vertices far from the object's position
// move most. The rest positions are captured at the first application. Other objects are left
// alone. Draws from the C runtime's random sequence.
#pragma once

#include "Engine/Scene/Animation/ObjectModifier.h"

#include <d3dx9math.h>

#include <cstdint>
#include <string>
#include <vector>

class VertexJitterModifier : public ObjectModifier
{
public:
    // An axis is active when its maximum amplitude is above 0; the minimum amplitude is 0 and both
    // speeds (units a millisecond) apply to all three axes.
    VertexJitterModifier(float maxAmplitudeX, float maxAmplitudeY, float maxAmplitudeZ, float minSpeed,
                         float maxSpeed);

    void Apply(Object* object) override;
    std::string GetName() const override { return "VertexJitterModifier"; }

private:
    struct SVertexRecord
    {
        D3DXVECTOR3 Rest;
        float fWeight = 0;
        float fDistance = 0;
    };

    struct SVertexState
    {
        float Target[3] = {0, 0, 0};
        uint32_t LastTime[3] = {0, 0, 0};
        float Speed[3] = {1, 1, 1};
    };

    void Setup(Object* object);
    void MoveAxis(float& position, float rest, float weight, SVertexState& state, int axis, uint32_t now) const;

    bool m_bActive[3];
    D3DXVECTOR3 m_MinAmplitude{0, 0, 0};
    D3DXVECTOR3 m_MaxAmplitude;
    D3DXVECTOR3 m_MinSpeed;
    D3DXVECTOR3 m_MaxSpeed;
    std::vector<std::vector<SVertexRecord>> m_Records;
    std::vector<std::vector<SVertexState>> m_States;
    bool m_bSetUp = false;
};
