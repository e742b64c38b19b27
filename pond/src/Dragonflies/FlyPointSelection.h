// How the dragonfly chooses the target of its next hop: an offset from where the hop starts, given
// the direction it flew last and the hop's length. The pond uses CFlyForwardFunctor, which keeps on
// roughly in the same direction, turned about the vertical by a random angle.
//   CFlyForwardFunctor forward;
//   forward.SetMaxAngle(0.7f);
//   const D3DXVECTOR3 offset = forward.SelectNextPoint(direction, 250.0f);
#pragma once

#include <d3dx9math.h>

class CFlyPointSelectionFunctor
{
public:
    virtual D3DXVECTOR3 SelectNextPoint(const D3DXVECTOR3& direction, float length) = 0;

protected:
    // Never deleted through this base.
    ~CFlyPointSelectionFunctor() = default;
};

class CFlyForwardFunctor : public CFlyPointSelectionFunctor
{
public:
    // Radians; the largest turn either way between two hops.
    void SetMaxAngle(float angle) { m_fMaxAngle = angle; }
    float GetMaxAngle() const { return m_fMaxAngle; }

    // The direction turned about Z by a random angle within the maximum, scaled to the length; one
    // random draw. A direction without length gives no offset.
    D3DXVECTOR3 SelectNextPoint(const D3DXVECTOR3& direction, float length) override;

private:
    float m_fMaxAngle = 0.0f;
};
