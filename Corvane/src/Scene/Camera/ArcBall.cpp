/*
 * Turns window mouse messages into arc-ball rotation and translation matrices: a left drag
 * rotates, a right drag pans in the view plane and a middle drag moves along z. Each mouse move
 * folds its own step into m_Rotation or m_Translation at once and restarts from the current point,
 * so the two matrices accumulate. SetWindow must set a non-zero size and radius before any message
 * arrives, as MapToSphere divides by them.
 */
#include "Engine/Scene/Camera/ArcBall.h"

#include "Engine/Utils/FloatMath.h"
#include "Engine/Utils/Singleton.h"

namespace
{
// Shared by every arc ball, as only one is dragged at a time: the point on the sphere where the
// current drag step began and the last saved mouse position.
struct SArcBallDrag : singleton<SArcBallDrag>
{
    D3DXVECTOR3 DragStart{0, 0, 0};
    POINT SavedMouse{0, 0};
};

D3DXMATRIX Identity()
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    return identity;
}
}  // namespace

CArcBall::CArcBall()
    : m_Down(0, 0, 0, 1),
      m_Now(0, 0, 0, 1),
      m_Rotation(Identity()),
      m_RotationDelta(Identity()),
      m_Translation(Identity()),
      m_TranslationDelta(Identity())
{
}

void CArcBall::SetWindow(int width, int height, float radius)
{
    m_iWidth = width;
    m_iHeight = height;
    m_fRadius = radius;
}

// The window centre maps to (0,0,1) and y grows upward; a point beyond the rim is pulled onto it
// with z = 0. Example: width 800, radius 1 and x = 600 at mid height give (0.5, 0, 0.866).
D3DXVECTOR3 CArcBall::MapToSphere(int x, int y) const
{
    const float sy = static_cast<float>(m_iHeight / 2 - y) / (m_iHeight * m_fRadius * 0.5f);
    const float sx = static_cast<float>(x - m_iWidth / 2) / (m_iWidth * m_fRadius * 0.5f);
    const float lengthSquared = sx * sx + sy * sy;
    if (lengthSquared > 1.0f)
    {
        const float scale = 1.0f / SqrtF(lengthSquared);
        return D3DXVECTOR3(sx * scale, sy * scale, 0.0f);
    }
    return D3DXVECTOR3(sx, sy, SqrtF(1.0f - lengthSquared));
}

LRESULT CArcBall::HandleMouse(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int x = static_cast<int>(LOWORD(lParam));
    const int y = static_cast<int>(HIWORD(lParam));
    SArcBallDrag* const drag = SArcBallDrag::GetInstance();
    // Gone only while the process ends.
    if (!drag)
        return 0;
    SArcBallDrag& shared = *drag;
    switch (message)
    {
    case WM_LBUTTONDOWN:
        m_bDrag = true;
        shared.DragStart = MapToSphere(x, y);
        return 1;
    case WM_LBUTTONUP:
        m_bDrag = false;
        m_Down = m_Now;
        return 1;
    case WM_RBUTTONDOWN:
    // Right and middle presses save the position that panning measures from.
    case WM_MBUTTONDOWN:
        shared.SavedMouse = POINT{x, y};
        return 1;
    case WM_MOUSEMOVE:
        break;
    default:
        return 0;
    }

    if (wParam & MK_LBUTTON)
    {
        if (m_bDrag)
        {
            const D3DXVECTOR3 point = MapToSphere(x, y);
            D3DXVECTOR3 axis;
            D3DXVec3Cross(&axis, &shared.DragStart, &point);
            // Axis from the cross product and w from the dot product of two unit vectors: a unit
            // quaternion turning by twice the angle between them.
            const D3DXQUATERNION step(axis.x, axis.y, axis.z, D3DXVec3Dot(&shared.DragStart, &point));
            D3DXQuaternionMultiply(&m_Now, &m_Down, &step);
        }
        D3DXQUATERNION inverse;
        D3DXQuaternionConjugate(&inverse, &m_Now);
        D3DXMATRIX rotation;
        D3DXMatrixRotationQuaternion(&rotation, &inverse);
        // Conjugate, matrix and transpose together give the rotation matrix of m_Now itself.
        D3DXMatrixTranspose(&m_RotationDelta, &rotation);
        m_Rotation = m_Rotation * m_RotationDelta;
        // Both quaternions reset and the drag restarts here, so the next move adds only its own
        // step; a drag whose button press was missed starts now.
        m_Down = D3DXQUATERNION(0, 0, 0, 1);
        m_Now = D3DXQUATERNION(0, 0, 0, 1);
        shared.DragStart = MapToSphere(x, y);
        m_bDrag = true;
    }
    else if (wParam & (MK_RBUTTON | MK_MBUTTON))
    {
        // Example: translation radius 1, height 500 and a move 50 pixels up give dy = 0.1, a pan
        // of 0.2 in y with the right button or 0.5 in z with the middle one.
        const float dy = (shared.SavedMouse.y - y) * m_fTranslationRadius / m_iHeight;
        if (wParam & MK_RBUTTON)
            D3DXMatrixTranslation(&m_TranslationDelta, (shared.SavedMouse.x - x) * m_fTranslationRadius / m_iWidth * -2.0f,
                                  2.0f * dy, 0.0f);
        else
            D3DXMatrixTranslation(&m_TranslationDelta, 0.0f, 0.0f, 5.0f * dy);
        m_Translation = m_Translation * m_TranslationDelta;
        shared.SavedMouse = POINT{x, y};
    }
    return 1;
}
