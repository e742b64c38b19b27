/*
 * A controlled camera that circles the world origin. The mouse turns its look direction while the
 * cursor is hidden and held within a band, and the movement keys rotate its position about axes
 * taken from the view. Zoom keys move it along the line from m_Centre, and roll keys tilt its up
 * vector about the look direction. Update reads input and changes the position, m_LookDirection
 * and m_fRoll; UpdateViewMatrix builds the view, the axes and the world matrix from those same
 * members. Saved states can be loaded at construction and are stored and taken back field by
 * field.
 */
#include "Engine/Scene/Camera/RoundControlledCamera.h"

#include "Engine/Input/CameraInput.h"
#include "Engine/Utils/FloatMath.h"
#include "Scene/Camera/CameraVectors.h"

#include <algorithm>
#include <iterator>

namespace
{
// The start position lies this far up the z axis.
constexpr float kStartHeight = 20000.0f;
// Angle per pixel of cursor movement for yaw and pitch; pitch turns far more slowly, and the signs
// set the turn direction.
constexpr float kYawPerPixel = -0.002f;
constexpr float kPitchPerPixel = -0.0003f;
// Radians per Update while a circle key is held, matching the angle unit of
// D3DXMatrixRotationAxis.
constexpr float kCircleStep = 0.01f;
constexpr float kRollStep = 0.01f;
// Units moved per Update while a zoom key is held.
constexpr float kZoomStep = 100.0f;
// How far ahead the look direction is followed while the camera circles the origin.
constexpr float kLookAhead = 1000.0f;
// The cursor is kept within this band while the mouse turns the camera, and set back to its middle.
constexpr LONG kCursorLow = 10;
constexpr LONG kCursorHigh = 400;
constexpr LONG kCursorMiddle = 200;

// Keys treated as camera controls in every key mode, besides the digits.
constexpr int kControlKeys[] = {VK_LBUTTON, VK_CONTROL, VK_CAPITAL, 255};
// Only one of these two sets applies, chosen by UsesLetterKeys.
constexpr int kLetterKeys[] = {'A', 'D', 'F', 'R', 'S', 'W'};
constexpr int kArrowKeys[] = {VK_NEXT, VK_END, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_INSERT, VK_DELETE};

// Moves a cursor coordinate that left the band back to its middle, and the last coordinate with it,
// so that the movement between them stays.
void KeepInBand(LONG& coordinate, LONG& last)
{
    // A cursor at x 405 with last x 398 becomes 200 with last 193, so the movement of 7 survives
    // the jump.
    if (coordinate >= kCursorLow && coordinate <= kCursorHigh)
        return;
    last += kCursorMiddle - coordinate;
    coordinate = kCursorMiddle;
}
}  // namespace

CRoundControlledCamera::CRoundControlledCamera(bool loadAndSaveStates)
    : m_Centre(0, 0, 0), m_LookDirection(0, 1, 0), m_WorldPosition(0, 0, 0)
{
    SetSaveStates(loadAndSaveStates);
    // Set first, so a missing or invalid saved state leaves the camera at height 20000.
    SetFramePosition(D3DXVECTOR3(0, 0, kStartHeight));
    if (loadAndSaveStates)
    {
        LoadStates(GetStatesFilePath());
        // Slot 1 is the state restored at start, when it is valid.
        if (GetState(1).bValid)
        {
            TakeState(GetState(1));
            SetStateRestored();
        }
    }
    // Built last, so the view reflects any restored state.
    UpdateViewMatrix();
}

CRoundControlledCamera::~CRoundControlledCamera() = default;

CControlledCamera* CRoundControlledCamera::GetInstance(bool loadAndSaveStates)
{
    // An existing instance is returned whatever flag is passed now.
    if (CControlledCamera* const existing = GetInstanceIfExists())
        return existing;
    // Once the singleton list is closed, no new camera is made and null is returned.
    if (SingletonList::IsClosed())
        return nullptr;
    CControlledCamera* const camera = ReplaceInstance(std::make_unique<CRoundControlledCamera>(loadAndSaveStates));
    // The input timer starts only when a new camera is made.
    StartInputTimer();
    return camera;
}

bool CRoundControlledCamera::IsControlKey(int virtualKey) const
{
    // Digits always count, then the fixed control keys; the letter and arrow sets are
    // alternatives, never both.
    if (virtualKey >= '0' && virtualKey <= '9')
        return true;
    if (IsKeyIn(kControlKeys, virtualKey))
        return true;
    if (UsesLetterKeys())
        return IsKeyIn(kLetterKeys, virtualKey);
    return IsKeyIn(kArrowKeys, virtualKey);
}

const float* CRoundControlledCamera::GetWorldPosition() const
{
    const D3DXVECTOR3& position = GetPosition();
    // Kept in a member so the returned pointer stays valid after return; the next call overwrites
    // it. With IsSwapYZ the y and z values trade places.
    m_WorldPosition = IsSwapYZ() ? D3DXVECTOR3(position.x, position.z, position.y) : position;
    return m_WorldPosition;
}

void CRoundControlledCamera::UpdateViewMatrix()
{
    const D3DXVECTOR3& position = GetPosition();
    // The up reference is the direction from the centre to the camera, rolled about the look
    // direction by m_fRoll.
    const D3DXVECTOR3 fromCentre = Rotated(Normalized(position - m_Centre), m_LookDirection, m_fRoll);
    const D3DXVECTOR3 right = Normalized(Cross(m_LookDirection, fromCentre));
    // Rebuilt from right and look, so up is perpendicular to the look direction even when the
    // centre direction is not.
    const D3DXVECTOR3 up = Normalized(Cross(right, m_LookDirection));
    SetViewAndAxes(MakeViewMatrix(m_LookDirection, up, right, position), up, right);
    // The world matrix is only a translation to the camera position.
    D3DXMatrixTranslation(&m_World, position.x, position.y, position.z);
}

void CRoundControlledCamera::Update()
{
    const SMoveKeys keys = ReadMoveKeys();
    const bool rollLeft = IsDown(VK_DELETE);
    const bool rollRight = IsDown(VK_NEXT);
    POINT cursor = {};
    Input().GetCursorPos(cursor);
    // The first Update seeds the last cursor, so the first movement is zero instead of a jump from
    // (0, 0).
    if (!m_bHasLastCursor)
    {
        m_LastCursor = cursor;
        m_bHasLastCursor = true;
    }
    // Without m_bRequireButton every Update turns the camera; with it, releasing the button shows
    // the cursor again, once.
    if (!m_bRequireButton || IsDown(VK_LBUTTON))
        Look(cursor);
    else if (!m_bCursorShown)
        ShowHiddenCursor();
    // Look may move the cursor back into the band, and the adjusted value becomes the next
    // reference.
    m_LastCursor = cursor;

    Circle(keys);
    const float zoom = keys.bUp ? 1.0f : (keys.bDown ? -1.0f : 0.0f);
    // Up moves the camera 100 units away from m_Centre per Update, and down moves it 100 units
    // toward it; holding both counts as up.
    if (m_bZoomKeys && zoom != 0)
        SetFramePosition(GetPosition() + Normalized(GetPosition() - m_Centre) * (kZoomStep * zoom));
    // Delete takes priority when both roll keys are held.
    if (m_bRollKeys && rollLeft)
        m_fRoll -= kRollStep;
    else if (m_bRollKeys && rollRight)
        m_fRoll += kRollStep;
    HandleDigitKeys();
}

// Turns the look direction by the cursor's movement, hiding the cursor and keeping it within a band
// of the screen so that it can move on in every direction.
void CRoundControlledCamera::Look(POINT& cursor)
{
    // The first turning Update hides the cursor and remembers where it was, so ShowHiddenCursor
    // can put it back.
    if (m_bCursorShown)
    {
        Input().ShowCursor(false);
        m_bCursorShown = false;
        m_HiddenAt = cursor;
    }
    KeepInBand(cursor.x, m_LastCursor.x);
    KeepInBand(cursor.y, m_LastCursor.y);
    Input().SetCursorPos(cursor.x, cursor.y);
    const LONG dx = cursor.x - m_LastCursor.x;
    const LONG dy = cursor.y - m_LastCursor.y;
    if (dx == 0 && dy == 0)
        return;
    const D3DXVECTOR3 toCamera = Normalized(GetPosition() - m_Centre);
    const D3DXVECTOR3 rolled = Rotated(toCamera, m_LookDirection, m_fRoll);
    // Yaw turns about the rolled centre direction; dx = 10 turns by 10 × −0.002 = −0.02.
    m_LookDirection = Rotated(m_LookDirection, rolled, dx * kYawPerPixel);
    // The yawed direction is kept so that an out-of-limit pitch can be undone without losing the
    // yaw.
    const D3DXVECTOR3 kept = m_LookDirection;
    const D3DXVECTOR3 side = Cross(m_LookDirection, rolled);
    m_LookDirection = Rotated(m_LookDirection, side, dy * kPitchPerPixel);
    if (!m_bAngleLimits)
        return;
    m_LookDirection = Normalized(m_LookDirection);
    // The angle between the look direction and the direction from the camera toward the centre;
    // outside the limits, this Update's pitch is dropped.
    const float angle = ACosF(-D3DXVec3Dot(&toCamera, &m_LookDirection));
    if (angle < m_fMinimumAngle || angle > m_fMaximumAngle)
        m_LookDirection = kept;
}

void CRoundControlledCamera::ShowHiddenCursor()
{
    Input().SetCursorPos(m_HiddenAt.x, m_HiddenAt.y);
    Input().ShowCursor(true);
    m_bCursorShown = true;
}

// Left and right circle about the axis across the view, forward and back about the side axis.
void CRoundControlledCamera::Circle(const SMoveKeys& keys)
{
    // With no movement key held the position is left untouched.
    if (!keys.bLeft && !keys.bRight && !keys.bForward && !keys.bBack)
        return;
    const D3DXVECTOR3 toCamera = Normalized(GetPosition() - m_Centre);
    const D3DXVECTOR3 side = Cross(m_LookDirection, toCamera);
    D3DXMATRIX rotation;
    // Both turns can apply in one Update; the second uses axes computed before the first turn.
    if (keys.bLeft || keys.bRight)
    {
        const D3DXVECTOR3 axis = Normalized(Cross(toCamera, side));
        D3DXMatrixRotationAxis(&rotation, &axis, keys.bLeft ? -kCircleStep : kCircleStep);
        Turn(rotation);
    }
    if (keys.bForward || keys.bBack)
    {
        const D3DXVECTOR3 axis = Normalized(side);
        D3DXMatrixRotationAxis(&rotation, &axis, keys.bForward ? -kCircleStep : kCircleStep);
        Turn(rotation);
    }
}

// Turns the camera about the world origin, its look direction with it.
void CRoundControlledCamera::Turn(const D3DXMATRIX& rotation)
{
    // A point ahead is turned with the position and the direction is taken from their difference,
    // normalised again.
    const D3DXVECTOR3 ahead = GetPosition() + m_LookDirection * kLookAhead;
    D3DXVECTOR3 position;
    D3DXVec3TransformCoord(&position, &GetPosition(), &rotation);
    D3DXVECTOR3 turnedAhead;
    D3DXVec3TransformCoord(&turnedAhead, &ahead, &rotation);
    SetFramePosition(position);
    m_LookDirection = Normalized(turnedAhead - position);
}

void CRoundControlledCamera::AimBetweenLimits()
{
    const D3DXVECTOR3 toCamera = Normalized(GetPosition() - m_Centre);
    // The direction toward the centre is rotated, in the plane it shares with the current look
    // direction, by the middle of the limits; limits 0.2 and 0.6 aim 0.4 away from it.
    m_LookDirection = Rotated(-toCamera, Cross(toCamera, m_LookDirection), (m_fMinimumAngle + m_fMaximumAngle) / 2);
}

void CRoundControlledCamera::SetAngleLimits(float minimum, float maximum)
{
    m_fMinimumAngle = minimum;
    m_fMaximumAngle = maximum;
    // New limits re-aim at once, replacing the earlier look direction.
    AimBetweenLimits();
}

void CRoundControlledCamera::SetPositionAndDirection(const D3DXVECTOR3& position, const D3DXVECTOR3& lookDirection)
{
    SetFramePosition(position);
    m_LookDirection = lookDirection;
    // The given direction is replaced by AimBetweenLimits; only the plane it forms with the centre
    // direction remains.
    AimBetweenLimits();
}

void CRoundControlledCamera::SetDistance(float distance)
{
    // The new position is the unit direction from m_Centre scaled by distance, measured from the
    // origin.
    SetFramePosition(Normalized(GetPosition() - m_Centre) * distance);
}

void CRoundControlledCamera::SetOptions(bool requireButton, bool rollKeys, bool zoomKeys, bool angleLimits)
{
    // Each later Update and Look reads these flags.
    m_bRequireButton = requireButton;
    m_bRollKeys = rollKeys;
    m_bZoomKeys = zoomKeys;
    m_bAngleLimits = angleLimits;
}

void CRoundControlledCamera::StoreState(ControlledCameraState& state) const
{
    state.fNearPlane = GetNearPlane();
    state.fFarPlane = GetFarPlane();
    state.Position = GetPosition();
    state.LookDirection = m_LookDirection;
    state.Centre = m_Centre;
    state.fRoll = m_fRoll;
    state.fFieldOfView = GetFieldOfView();
}

void CRoundControlledCamera::TakeState(const ControlledCameraState& state)
{
    // Takes the same fields StoreState writes. It does not rebuild the view matrix; the
    // constructor calls UpdateViewMatrix after it.
    SetNearPlane(state.fNearPlane);
    SetFarPlane(state.fFarPlane);
    SetFramePosition(state.Position);
    m_LookDirection = state.LookDirection;
    m_Centre = state.Centre;
    m_fRoll = state.fRoll;
    SetFieldOfView(state.fFieldOfView);
}
