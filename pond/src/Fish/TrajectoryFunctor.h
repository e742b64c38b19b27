// The view of a fish's path that its body reads: the point and the direction at an offset behind
// the fish's current place on the path.
#pragma once

#include <d3dx9math.h>

class CTrajectoryFunctor
{
public:
    virtual D3DXVECTOR3 GetPosition(float offset) = 0;
    virtual D3DXVECTOR3 GetDirection(float offset) = 0;

protected:
    CTrajectoryFunctor() = default;
    CTrajectoryFunctor(const CTrajectoryFunctor&) = default;
    CTrajectoryFunctor& operator=(const CTrajectoryFunctor&) = default;
    ~CTrajectoryFunctor() = default;
};
