// The debug display of Object::Update: the object's axes, its name on the screen (at the screen's
// border while it is out of view) and its keyframe path, through the debug overlay.
#include "Engine/Graphics/DXUtilHelpers.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Overlay/DebugInfo.h"
#include "Engine/Overlay/OverlayColor.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Graph/Object.h"

#include <algorithm>

namespace
{
using DebugColor::kBlue;
using DebugColor::kGreen;
using DebugColor::kRed;
using DebugColor::kWhite;
// Label colour for names drawn at the screen's border, so they stand apart from the white names
// drawn where the object is.
constexpr float kOffScreenLabel[4] = {1, 0.7f, 0.7f, 1};
// The keyframe path is drawn at half alpha.
constexpr float kPathColor[4] = {1, 1, 1, 0.5f};
// Each axis direction is normalized first, so every arrow is this long in world units, whatever
// the world matrix's scale.
constexpr float kAxisLength = 10.0f;
// How far from the eye, along the turned direction, the point lies whose projection gives the
// border label's height.
constexpr float kBorderDistance = 1000.0f;

// False when there is no device or the device call fails; DrawLabel then draws no name at all.
bool GetViewport(D3DVIEWPORT9& viewport)
{
    IDirect3DDevice9* const device = CDeviceManager::GetInstance()->GetDevice();
    return device && SUCCEEDED(device->GetViewport(&viewport));
}
}  // namespace

// Draws three things in order: the three world axes as arrows from the object's world position,
// the name label, and the keyframe path.
void Object::DrawDebug()
{
    CDebugInfo& overlay = *CDebugInfo::GetInstance();
    const D3DXVECTOR3 position = ToVector3(GetWorldPosition());
    const D3DXVECTOR3 units[3] = {D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(0, 0, 1)};
    const float* const colors[3] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 3; ++i)
    {
        D3DXVECTOR3 axis;
        // TransformNormal ignores the translation row, so this is the axis's direction only; an
        // axis that does not come out finite after normalizing (for example from a zero scale) is
        // skipped rather than drawn.
        D3DXVec3TransformNormal(&axis, &units[i], &m_World);
        D3DXVec3Normalize(&axis, &axis);
        if (IsFiniteVector(axis))
            overlay.AddArrow(position, position + kAxisLength * axis, colors[i]);
    }
    DrawLabel();

    const MatrixList& keys = *m_pKeyframes;
    // With fewer than two keys there is no path; with three keys there are three segments
    // (position to key 0, key 0 to key 1, key 1 to key 2), six vertices in all.
    if (keys.size() < 2)
        return;
    // Keys are local matrices, so they are placed in the world through the parent's world matrix,
    // or identity for an object without a parent.
    D3DXMATRIX parentWorld;
    D3DXMatrixIdentity(&parentWorld);
    if (m_pParent)
        parentWorld = m_pParent->GetWorldMatrix();
    D3DXVECTOR3 previous = position;
    for (const D3DXMATRIX& key : keys)
    {
        const D3DXMATRIX placed = key * parentWorld;
        const D3DXVECTOR3 point(placed._41, placed._42, placed._43);
        overlay.AddLine(previous, point, kPathColor);
        previous = point;
    }
}

void Object::DrawLabel()
{
    D3DVIEWPORT9 viewport;
    if (!GetViewport(viewport))
        return;
    const float width = static_cast<float>(viewport.Width);
    const float height = static_cast<float>(viewport.Height);
    const D3DXVECTOR3 screen = DXUtil::ProjectToScreen(ToVector3(GetWorldPosition()));
    // Drawn at its own pixel only when it falls inside the viewport and screen.z is positive;
    // anything else, including a point whose x and y land inside but whose z is not positive, goes
    // to the border.
    if (screen.x >= 0 && screen.x < width && screen.y >= 0 && screen.y < height && screen.z > 0)
    {
        CDebugInfo::GetInstance()->PrintText(static_cast<uint32_t>(screen.x), static_cast<uint32_t>(screen.y),
                                             m_strName.c_str(), kWhite, false);
        return;
    }
    DrawBorderLabel(screen, width, height);
}

// The label goes to the side of the screen the object lies on, at the height its direction would
// have at the edge of the view.
void Object::DrawBorderLabel(const D3DXVECTOR3& screen, float width, float height)
{
    Camera* const camera = Camera::GetCurrentCamera();
    if (!camera)
        return;
    // The direction to the object is turned about Z by the yaw difference to the camera's view and
    // then by half of field of view times aspect ratio, then projected from kBorderDistance away;
    // that projection's y becomes the label's height, NaN giving 0 and other values clamped to
    // 0..height.
    CDebugInfo& overlay = *CDebugInfo::GetInstance();
    const D3DXVECTOR3 eye = ToVector3(camera->GetWorldPosition());
    D3DXVECTOR3 direction = ToVector3(GetWorldPosition()) - eye;
    D3DXVec3Normalize(&direction, &direction);
    float cameraYaw = 0;
    float objectYaw = 0;
    DirectionToAngles(camera->GetViewDirection(), &cameraYaw, nullptr);
    DirectionToAngles(direction, &objectYaw, nullptr);
    D3DXMATRIX toView;
    D3DXMATRIX toEdge;
    D3DXMatrixRotationZ(&toView, cameraYaw - objectYaw);
    D3DXMatrixRotationZ(&toEdge, 0.5f * camera->GetFieldOfView() * camera->GetAspectRatio());
    const D3DXMATRIX turn = toView * toEdge;
    D3DXVECTOR3 edgeDirection;
    D3DXVec3TransformNormal(&edgeDirection, &direction, &turn);
    const D3DXVECTOR3 edge = DXUtil::ProjectToScreen(eye + kBorderDistance * edgeDirection);
    const float y = IsNaNFloat(edge.y) ? 0.0f : std::clamp(edge.y, 0.0f, height);

    const float textWidth = static_cast<float>(overlay.GetTextWidth(m_strName.c_str()));
    // In front (z > 0) the label moves left when its text would pass the right edge, and to x = 0
    // when the point is left of the screen; with z < 0 the sides are swapped. Example: width 800,
    // text 100, in front at x 750 gives 700; with z < 0 at x 300 (left half) it also gives 700.
    float x = screen.x;
    if ((screen.x + textWidth > width && screen.z > 0) || (screen.x < width / 2 && screen.z < 0))
        x = width - textWidth;
    else if ((screen.x < 0 && screen.z > 0) || (screen.x >= width / 2 && screen.z < 0))
        x = 0;
    if (IsNaNFloat(x))
        x = 0;
    x = std::clamp(x, 0.0f, width);
    // Vertical alignment 1 when a line starting at y would reach past the bottom, e.g. height 600,
    // line height 16, y 590; otherwise 0.
    const float alignY = y + overlay.GetLineHeight() > height ? 1.0f : 0.0f;
    overlay.PrintTextAligned(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0.0f, alignY, m_strName.c_str(),
                             kOffScreenLabel, true);
}
