// The dragonfly's hops: where a hop starts and ends, the turn towards it and the flight along it.
#include "Dragonfly.h"

#include "FlyPointSelection.h"

#include "Engine/Utils/FloatMath.h"
#include "Engine/Utils/RandomSource.h"

#include <algorithm>
#include <cfloat>

namespace
{
// A hop's turn lets the flight decide when the state ends.
constexpr float kUntilTheTurnDecides = FLT_MAX;
constexpr float kRotateDuration = 1.0f;

float RandomUnit()
{
    return static_cast<float>(DrawRandom()) / 32767.0f;
}

D3DXMATRIX RotationZ(float angle)
{
    D3DXMATRIX rotation;
    D3DXMatrixRotationZ(&rotation, angle);
    return rotation;
}

D3DXMATRIX WithoutTranslation(const D3DXMATRIX& matrix)
{
    D3DXMATRIX turn = matrix;
    turn._41 = turn._42 = turn._43 = 0.0f;
    return turn;
}

// False for a vector without length, which has no direction.
bool Normalise2D(float x, float y, D3DXVECTOR2& unit)
{
    const float length = SqrtF(x * x + y * y);
    if (!(length > 0.0f))
        return false;
    unit = D3DXVECTOR2(x / length, y / length);
    return true;
}

// The angle about Z that carries the model's heading (its local +Y) onto the hop's direction, both
// seen from above; 0 when either has no direction.
float TurnAngle(const D3DXMATRIX& root, const D3DXVECTOR3& start, const D3DXVECTOR3& end)
{
    const D3DXMATRIX turn = WithoutTranslation(root);
    const D3DXVECTOR3 axisY(0.0f, 1.0f, 0.0f);
    D3DXVECTOR3 heading;
    D3DXVec3TransformCoord(&heading, &axisY, &turn);
    D3DXVECTOR2 from;
    D3DXVECTOR2 to;
    if (!Normalise2D(heading.x, heading.y, from) || !Normalise2D(end.x - start.x, end.y - start.y, to))
        return 0.0f;
    // Rounding may carry the product of two unit vectors just past 1.
    const float cosine = std::min(1.0f, std::max(-1.0f, from.x * to.x + from.y * to.y));
    const float angle = ACosF(cosine);
    return from.x * to.y - from.y * to.x < 0.0f ? -angle : angle;
}
}  // namespace

D3DXVECTOR3 CDragonfly::RandomBorderPoint() const
{
    const float r1 = RandomUnit();
    const float r2 = RandomUnit();
    const float r3 = RandomUnit();
    D3DXVECTOR3 point(m_BoxMin.x + r3 * (m_BoxMax.x - m_BoxMin.x), m_BoxMin.y + r2 * (m_BoxMax.y - m_BoxMin.y),
                      m_BoxMin.z + r1 * (m_BoxMax.z - m_BoxMin.z));
    // Onto one of the four vertical sides.
    if (DrawRandom() & 1)
        point.y = (DrawRandom() & 1) ? m_BoxMin.y : m_BoxMax.y;
    else
        point.x = (DrawRandom() & 1) ? m_BoxMin.x : m_BoxMax.x;
    return point;
}

void CDragonfly::MoveTo(const D3DXVECTOR3& position)
{
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, position.x, position.y, position.z);
    Model().SetRootMatrix(WithoutTranslation(RootMatrix()) * translation);
}

void CDragonfly::BeginSegment(float length)
{
    D3DXVECTOR3 direction;
    if (m_bFirstFlight)
    {
        m_bFirstFlight = false;
        m_SegmentStart = RandomBorderPoint();
        direction = GetBoxCentre() - m_SegmentStart;
    }
    else
    {
        direction = m_Position - m_SegmentStart;
        // A hop that ended before it moved keeps on in the direction it meant to take.
        if (!(D3DXVec3Length(&direction) > 0.0f))
            direction = m_SegmentEnd - m_SegmentStart;
        m_SegmentStart = m_Position;
    }
    m_SegmentEnd = m_SegmentStart + m_pPointSelector->SelectNextPoint(direction, length);
}

void CDragonfly::StartFlight()
{
    const float speed = RandomRange(m_fMoveSpeedFrom, m_fMoveSpeedTo);
    const D3DXVECTOR3 segment = m_SegmentEnd - m_SegmentStart;
    // A speed of 0 ends the flight at once.
    m_fStateDuration = speed > 0.0f ? D3DXVec3Length(&segment) / speed : 0.0f;
    m_StateTimer.SetTime(0.0f);
}

void CDragonfly::FlyAlongSegment(double time)
{
    const double fraction = m_fStateDuration > 0.0f ? time / m_fStateDuration : 1.0;
    for (int axis = 0; axis < 3; ++axis)
        m_Position[axis] = static_cast<float>(m_SegmentStart[axis] + (m_SegmentEnd[axis] - m_SegmentStart[axis]) * fraction);
    MoveTo(m_Position);
}

void CDragonfly::StartFlyRotate()
{
    m_bTurnDone = false;
    BeginSegment(RandomRange(m_fSegmentLengthFrom, m_fSegmentLengthTo));
    MoveTo(m_SegmentStart);
    // Where the model is until its flight moves it.
    m_Position = m_SegmentStart;
    m_fTurnAngle = TurnAngle(RootMatrix(), m_SegmentStart, m_SegmentEnd);
    // A turn rate of 0 turns at once.
    m_fTurnDuration = m_fRotationSpeed > 0.0f ? FabsF(m_fTurnAngle) / m_fRotationSpeed : 0.0f;
    m_fStateDuration = kUntilTheTurnDecides;
    m_strState = "FlyRotate";
    m_RestMatrix = RootMatrix();
    m_StateTimer.SetTime(0.0f);
}

void CDragonfly::DoFlyRotate()
{
    const double time = m_StateTimer.GetTime();
    if (m_bTurnDone)
    {
        FlyAlongSegment(time);
        return;
    }
    // A turn of no length is complete even before any time has passed.
    if (m_fTurnDuration > 0.0f && time <= m_fTurnDuration)
    {
        const float angle = static_cast<float>(m_fTurnAngle * (time / m_fTurnDuration));
        Model().SetRootMatrix(RotationZ(angle) * m_RestMatrix);
        return;
    }
    Model().SetRootMatrix(RotationZ(m_fTurnAngle) * m_RestMatrix);
    StartFlight();
    m_bTurnDone = true;
}

void CDragonfly::StartStay()
{
    m_fStateDuration = RandomRange(m_fStayTimeFrom, m_fStayTimeTo);
    m_strState = "Stay";
}

void CDragonfly::StartFly()
{
    const float length = RandomRange(m_fSegmentLengthFrom, m_fSegmentLengthTo);
    if (m_bFirstFlight)
    {
        m_bFirstFlight = false;
        m_SegmentStart = RandomBorderPoint();
        m_SegmentEnd = m_SegmentStart + m_pPointSelector->SelectNextPoint(GetBoxCentre() - m_SegmentStart, length);
    }
    const D3DXVECTOR3 direction = m_SegmentEnd - m_SegmentStart;
    m_SegmentStart = m_SegmentEnd;
    m_SegmentEnd = m_SegmentStart + m_pPointSelector->SelectNextPoint(direction, length);
    StartFlight();
    m_strState = "Fly";
    DoFly();
}

void CDragonfly::DoFly()
{
    FlyAlongSegment(m_StateTimer.GetTime());
}

void CDragonfly::StartRotate()
{
    m_fStateDuration = kRotateDuration;
    m_strState = "Rotate";
    m_fTurnAngle = RandomRange(-1.0f, 1.0f);
    m_RestMatrix = RootMatrix();
}

void CDragonfly::DoRotate()
{
    const double fraction = m_StateTimer.GetTime() / m_fStateDuration;
    Model().SetRootMatrix(RotationZ(static_cast<float>(m_fTurnAngle * fraction)) * m_RestMatrix);
}
