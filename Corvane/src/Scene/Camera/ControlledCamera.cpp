/*
 * Runs a free-fly camera driven by keys and the mouse, layered on Camera, with up to kStateCount
 * viewpoints it can save, restore and keep in a file. Its place is m_Position and m_Orientation in
 * a y-up frame; UpdateViewMatrix turns them into a view by swapping y and z into the z-up world. A
 * thread timer calls Update every 20 ms. Update reads the cursor, keys and mouse deltas through
 * m_pInput, then turns, pans, moves and handles digit keys in that order. GetInstance builds the
 * single instance, loads the states file and starts from saved slot 1, a scene camera, or fallback
 * planes, in that order. The destructor writes the states back when m_bSaveStates is set.
 */
#include "Engine/Scene/Camera/ControlledCamera.h"

#include "Engine/Overlay/ObjectInformationPanel.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Input/CameraInput.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Input/MouseDevice.h"
#include "Engine/Storage/StorageFolders.h"
#include "Engine/Utils/FloatMath.h"
#include "Engine/Utils/Log.h"
#include "Scene/Camera/CameraVectors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace
{
constexpr float kFieldOfView = 1.0471976f;
constexpr float kNearPlane = 2.0f;
constexpr float kFarPlane = 70000.0f;
constexpr float kFallbackNearPlane = 100.0f;
constexpr float kFallbackFarPlane = 260000.0f;
// Move speed per unit of far plane, started from a saved state and from a scene camera.
constexpr float kSpeedPerFarPlaneSaved = 0.0025f;
constexpr float kSpeedPerFarPlaneScene = 0.005f;
constexpr float kSlowSpeedFactor = 0.2f;
constexpr float kLookPerMickey = 0.002f;
// The view never comes this close (radians) to straight up or straight down.
constexpr float kPoleMargin = 0.01f;
constexpr float kPanPerMickey = 0.3f;
constexpr float kWheelStep = 0.05f;
constexpr UINT kTickMilliseconds = 20;
// IsDown tests any of the top four bits of the key state, and IsToggled tests any of the low four
// bits.
constexpr SHORT kDownBits = static_cast<SHORT>(0xF000);
constexpr SHORT kToggledBits = 0x000F;

// The keys (and mouse buttons) the free-fly camera reads in every mode, and with letter keys.
constexpr int kControlKeys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_SHIFT, VK_CONTROL, VK_CAPITAL, 255,
                                VK_END,     VK_LEFT,    VK_UP,      VK_RIGHT, VK_DOWN,    VK_INSERT};
// The letter keys are counted as control keys only when m_bLetterKeys is set.
constexpr int kLetterKeys[] = {'A', 'D', 'F', 'R', 'S', 'W'};

// The movement keys: left, right, forward, back, up, down.
constexpr int kArrowMoveKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_END, VK_INSERT};
constexpr int kLetterMoveKeys[] = {'A', 'D', 'W', 'S', 'R', 'F'};

bool IsDigitKey(int virtualKey)
{
    return virtualKey >= '0' && virtualKey <= '9';
}

// Exchanges y and z: the camera's frame (y up) against the world (z up).
D3DXMATRIX FrameToWorld()
{
    D3DXMATRIX exchange;
    D3DXMatrixIdentity(&exchange);
    exchange._22 = 0;
    exchange._23 = 1;
    exchange._32 = 1;
    exchange._33 = 0;
    return exchange;
}

bool IsFiniteFloat(float value)
{
    return std::isfinite(value);
}

// A record read from the states file is taken when it is empty, or valid with finite numbers.
bool IsUsableState(const ControlledCameraState& state)
{
    if (state.bValid == 0)
        return true;
    if (state.bValid != 1)
        return false;
    const bool vectorsFinite = IsFiniteVector(state.Position) && IsFiniteVector(state.Centre) &&
                               IsFiniteVector(state.LookDirection) && IsFiniteMatrix(state.Orientation);
    const float scalars[] = {state.fFarPlane, state.fNearPlane, state.fFieldOfView, state.fRoll};
    return vectorsFinite && std::all_of(std::begin(scalars), std::end(scalars), IsFiniteFloat);
}

// Thread timer procedure: updates the controlled camera only if one exists, so ticks that arrive
// before creation or after teardown do nothing.
void CALLBACK TickControlledCamera(HWND, UINT, UINT_PTR, DWORD)
{
    if (CControlledCamera* const camera = CControlledCamera::GetInstanceIfExists())
        camera->Update();
}

// The 20 ms timer of the controlled camera's input, without a window: the thread's message loop
// dispatches it to the timer procedure. It stops when the process-wide state is reset.
class CControlledCameraTimer : public singleton<CControlledCameraTimer>
{
public:
    // A null window makes the timer belong to the thread, and the returned id is what the
    // destructor kills. An id of 0 means no timer was made.
    CControlledCameraTimer() : m_uId(SetTimer(nullptr, 0, kTickMilliseconds, TickControlledCamera)) {}
    ~CControlledCameraTimer()
    {
        if (m_uId)
            KillTimer(nullptr, m_uId);
    }
    CControlledCameraTimer(const CControlledCameraTimer&) = delete;
    CControlledCameraTimer& operator=(const CControlledCameraTimer&) = delete;

private:
    UINT_PTR m_uId;
};
}  // namespace

// Zeroes every byte, so bValid is 0, the empty mark that IsUsableState accepts and RestoreState
// skips.
ControlledCameraState ControlledCameraState::Fresh()
{
    ControlledCameraState state;
    std::memset(static_cast<void*>(&state), 0, sizeof(state));
    return state;
}

// Asks the timer singleton for its instance, whose constructor calls SetTimer.
void CControlledCamera::StartInputTimer()
{
    CControlledCameraTimer::GetInstance();
}

// Starts with every slot empty and the system input, then sets the default lens. The planes here
// also fix the speed StartFromState computes later.
CControlledCamera::CControlledCamera()
    : Camera("ControlledCamera"),
      m_Position(0, 0, 0),
      m_States(kStateCount, ControlledCameraState::Fresh()),
      m_pInput(&GetSystemCameraInput()),
      m_WorldPosition(0, 0, 0)
{
    D3DXMatrixIdentity(&m_Orientation);
    SetFieldOfView(kFieldOfView);
    SetNearPlane(kNearPlane);
    SetFarPlane(kFarPlane);
}

CControlledCamera::~CControlledCamera()
{
    if (m_bSaveStates && !SaveStates(GetStatesFilePath()))
        LogPrint(GlobalLog, "Error: can't write camera states to %s\n", GetStatesFilePath().c_str());
}

// Returns the existing camera, or none once the singleton list is closed. Otherwise it makes one
// and starts from saved slot 1, else from the scene camera, else with only the fallback planes 100
// and 260000.
CControlledCamera* CControlledCamera::GetInstance(Camera* sceneCamera)
{
    if (CControlledCamera* const existing = PeekInstance())
        return existing;
    if (SingletonList::IsClosed())
        return nullptr;
    CControlledCamera* const camera = ReplaceInstance(std::make_unique<CControlledCamera>());
    camera->LoadStates(GetStatesFilePath());
    if (camera->m_States[1].bValid)
        camera->StartFromState(camera->m_States[1]);
    else if (sceneCamera)
        camera->StartFromSceneCamera(*sceneCamera);
    else
    {
        camera->SetNearPlane(kFallbackNearPlane);
        camera->SetFarPlane(kFallbackFarPlane);
    }
    StartInputTimer();
    return camera;
}

// Starts the input timer only when ReplaceInstance returns a non-null pointer.
void CControlledCamera::SetInstance(std::unique_ptr<CControlledCamera> camera)
{
    if (ReplaceInstance(std::move(camera)))
        StartInputTimer();
}

std::string CControlledCamera::GetStatesFilePath()
{
    return Storage::GetUserDataFolder() + kStatesFileName;
}

// Takes orientation and position as saved, and the field of view only when it is positive. The
// planes stay as they are, so the speed comes from the current far plane: 70000 × 0.0025 = 175.
void CControlledCamera::StartFromState(const ControlledCameraState& state)
{
    SetOrientation(state.Orientation);
    SetPosition(state.Position);
    if (state.fFieldOfView > 0)
        SetFieldOfView(state.fFieldOfView);
    m_fMoveSpeed = GetFarPlane() * kSpeedPerFarPlaneSaved;
    m_bStateRestored = true;
}

// Takes over the scene camera's place and lens, so that switching to this camera keeps the
// picture; the orientation stays as it is.
void CControlledCamera::StartFromSceneCamera(Camera& sceneCamera)
{
    sceneCamera.UpdateViewMatrix();
    const D3DXMATRIX& world = sceneCamera.GetWorldMatrix();
    // The world translation (x, y, z) is stored as frame (x, z, y), since the frame has y up.
    SetPosition(D3DXVECTOR3(world._41, world._43, world._42));
    float x = 0;
    float y = 0;
    float z = 0;
    sceneCamera.GetEulerAngles(x, y, z);
    // The x Euler angle is shifted by a quarter turn and stored with z as the two rotation angles,
    // and the projection matrix is then copied over the derived one.
    m_RotationAngles[0] = x + kPi / 2;
    m_RotationAngles[1] = z;
    SetAspectRatio(sceneCamera.GetAspectRatio());
    SetFieldOfView(sceneCamera.GetFieldOfView());
    SetNearPlane(sceneCamera.GetNearPlane());
    SetFarPlane(sceneCamera.GetFarPlane());
    SetProjectionMatrix(sceneCamera.GetProjectionMatrix());
    UpdateViewMatrix();
    m_fMoveSpeed = GetFarPlane() * kSpeedPerFarPlaneScene;
}

// Rewrites the mutable m_WorldPosition on each call and returns a pointer to it, so the pointer
// shows the latest position and is only as valid as the camera. Without the swap flag, y and z are
// exchanged.
const float* CControlledCamera::GetWorldPosition() const
{
    m_WorldPosition = IsSwapYZ() ? m_Position : D3DXVECTOR3(m_Position.x, m_Position.z, m_Position.y);
    return m_WorldPosition;
}

void CControlledCamera::SetPosition(const D3DXVECTOR3& point)
{
    m_Position = point;
}

// The placement is orientation, then translation, then the frame-to-world swap, in D3DX row-vector
// order, and its inverse is the view. This also advances any field-of-view transition first.
// m_World is then a pure translation: frame position (1,2,3) becomes world (1,3,2).
void CControlledCamera::UpdateViewMatrix()
{
    UpdateFovTransition();
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, m_Position.x, m_Position.y, m_Position.z);
    const D3DXMATRIX placement = m_Orientation * translation * FrameToWorld();
    D3DXMATRIX view;
    // A degenerate orientation keeps the last view.
    if (!D3DXMatrixInverse(&view, nullptr, &placement))
        view = GetViewMatrix();
    view = Reflected(view);
    // The view's second column is passed as the up axis and its first column as the right axis.
    SetViewAndAxes(view, D3DXVECTOR3(view._12, view._22, view._32), D3DXVECTOR3(view._11, view._21, view._31));
    D3DXMatrixTranslation(&m_World, m_Position.x, m_Position.z, m_Position.y);
}

void CControlledCamera::SetOrientation(const D3DXMATRIX& orientation)
{
    m_Orientation = orientation;
    UpdateViewMatrix();
}

// Refreshes the view first, then only records the two angles.
void CControlledCamera::SetRotationAngles(float first, float second)
{
    UpdateViewMatrix();
    m_RotationAngles[0] = first;
    m_RotationAngles[1] = second;
}

void CControlledCamera::GetRotationAngles(float angles[2]) const
{
    angles[0] = m_RotationAngles[0];
    angles[1] = m_RotationAngles[1];
}

// Also drops the capture flag, so the next look records a new cursor spot instead of pinning to
// the old one.
void CControlledCamera::SetFrozen(bool frozen)
{
    m_bFrozen = frozen;
    m_bCursorCaptured = false;
}

void CControlledCamera::SetInput(ICameraInput* input)
{
    // A null input falls back to the system input, so m_pInput is never null.
    m_pInput = input ? input : &GetSystemCameraInput();
}

bool CControlledCamera::IsDown(int virtualKey) const
{
    return (m_pInput->GetKeyState(virtualKey) & kDownBits) != 0;
}

bool CControlledCamera::IsToggled(int virtualKey) const
{
    return (m_pInput->GetKeyState(virtualKey) & kToggledBits) != 0;
}

// Index order in both key tables is left, right, forward, back, up, down.
CControlledCamera::SMoveKeys CControlledCamera::ReadMoveKeys() const
{
    const int* const keys = m_bLetterKeys ? kLetterMoveKeys : kArrowMoveKeys;
    SMoveKeys down;
    down.bLeft = IsDown(keys[0]);
    down.bRight = IsDown(keys[1]);
    down.bForward = IsDown(keys[2]);
    down.bBack = IsDown(keys[3]);
    down.bUp = IsDown(keys[4]);
    down.bDown = IsDown(keys[5]);
    return down;
}

// Digit keys always count, and the fixed key list is checked before the letter keys.
bool CControlledCamera::IsControlKey(int virtualKey) const
{
    if (IsDigitKey(virtualKey) || IsKeyIn(kControlKeys, virtualKey))
        return true;
    return m_bLetterKeys && IsKeyIn(kLetterKeys, virtualKey);
}

// The window whose rectangle bounds mouse control: the one given, else the window the device was
// made for (the application's).
HWND CControlledCamera::GetControlWindow() const
{
    // Returns null when there is no device manager or device, or when the creation parameters
    // can't be read.
    if (m_hWindow)
        return m_hWindow;
    CDeviceManager* const manager = CDeviceManager::PeekInstance();
    IDirect3DDevice9* const device = manager ? manager->GetDevice() : nullptr;
    D3DDEVICE_CREATION_PARAMETERS parameters = {};
    if (!device || FAILED(device->GetCreationParameters(&parameters)))
        return nullptr;
    return parameters.hFocusWindow;
}

// Without any window there is nothing to bound the cursor, and the camera takes input anywhere.
bool CControlledCamera::IsCursorInsideWindow(const POINT& cursor) const
{
    const HWND window = GetControlWindow();
    RECT rect = {};
    if (!window || !m_pInput->GetWindowRect(window, rect))
        return true;
    // Edges count as inside.
    return cursor.x >= rect.left && cursor.x <= rect.right && cursor.y >= rect.top && cursor.y <= rect.bottom;
}

// The mouse reports running totals of x, y and wheel. The delta is their change since the last
// poll, and the totals are then kept for the next one. Without a mouse the delta is left empty.
CControlledCamera::SMouseDelta CControlledCamera::PollMouse()
{
    CMouseDevice* const mouse = GetMouseDevice();
    if (!mouse)
        return SMouseDelta();
    const CMouseDevice::Totals& totals = mouse->Poll();
    SMouseDelta delta;
    delta.x = totals[0] - m_LastMouseTotals[0];
    delta.y = totals[1] - m_LastMouseTotals[1];
    delta.wheel = totals[2] - m_LastMouseTotals[2];
    std::copy(std::begin(totals), std::end(totals), std::begin(m_LastMouseTotals));
    return delta;
}

void CControlledCamera::Update()
{
    POINT cursor = {};
    m_pInput->GetCursorPos(cursor);
    if (!IsCursorInsideWindow(cursor))
    {
        m_bCursorOutside = true;
        // Polling even while the cursor is outside keeps the stored totals current, so motion made
        // outside is not applied once the cursor comes back.
        PollMouse();
        return;
    }
    m_bCursorOutside = false;
    // Caps Lock toggled gives a fifth of the speed, 175 becoming 35.
    const float speed = IsToggled(VK_CAPITAL) ? m_fMoveSpeed * kSlowSpeedFactor : m_fMoveSpeed;
    const SMoveKeys keys = ReadMoveKeys();
    const SMouseDelta delta = PollMouse();
    // A frozen camera still polls above for the same reason, but turns and moves nothing.
    if (m_bFrozen)
        return;

    const bool middle = IsDown(VK_MBUTTON);
    // While a look button is held the cursor is pinned. On the first tick after release it is put
    // back once and the capture ends.
    if (IsDown(VK_LBUTTON) || middle)
    {
        Look(delta, middle);
        PinCursor(cursor);
    }
    else if (m_bCursorCaptured)
        ReleaseCursor();
    if (IsDown(VK_RBUTTON))
        Pan(delta, speed);
    Move(keys, delta, speed);
    HandleDigitKeys();
}

D3DXVECTOR3 CControlledCamera::GetForward() const
{
    return Normalized(Transformed(D3DXVECTOR3(0, 0, 1), m_Orientation));
}

// A horizontal right axis made from forward in the frame's x-z plane: forward (0,0,1) gives right
// (1,0,0). Forward's y is ignored.
D3DXVECTOR3 CControlledCamera::GetRightOf(const D3DXVECTOR3& forward)
{
    return Normalized(D3DXVECTOR3(forward.z, 0, -forward.x));
}

// Yaw about the frame's up axis, pitch about the camera's right axis; with the middle button the
// camera also circles the picked object.
void CControlledCamera::Look(const SMouseDelta& delta, bool orbit)
{
    const D3DXVECTOR3 forward = GetForward();
    const float yaw = delta.x * kLookPerMickey;
    float pitch = delta.y * kLookPerMickey;
    // fromUp is the angle between forward and frame up. A pitch that would take it below 0.01 or
    // above π − 0.01 is dropped for this tick while yaw still applies. For example, fromUp 0.04
    // with pitch -0.04 gives 0.
    const float fromUp = ACosF(forward.y);
    if (fromUp + pitch < kPoleMargin || fromUp + pitch > kPi - kPoleMargin)
        pitch = 0;
    const D3DXVECTOR3 axis = GetRightOf(forward);
    D3DXMATRIX pitchRotation;
    D3DXMATRIX yawRotation;
    D3DXMatrixRotationAxis(&pitchRotation, &axis, pitch);
    D3DXMatrixRotationY(&yawRotation, yaw);
    // Pitch about the horizontal right axis comes first, then yaw about frame y. Both are appended
    // to the orientation.
    const D3DXMATRIX rotation = pitchRotation * yawRotation;
    m_Orientation = m_Orientation * rotation;
    if (!orbit)
        return;
    const CObjectInformationPanel* const panel = CObjectInformationPanel::PeekInstance();
    const CObjectInformation* const picked = panel ? panel->GetHighlightedObject() : nullptr;
    // The centre is the highlighted object's world position swapped into the frame, or the frame
    // origin when nothing is highlighted. The position turns about it by the same rotation as the
    // view.
    const D3DXVECTOR3 world = picked ? ToVector3(picked->GetWorldPosition()) : D3DXVECTOR3(0, 0, 0);
    const D3DXVECTOR3 centre(world.x, world.z, world.y);
    m_Position = Transformed(m_Position - centre, rotation) + centre;
}

// Keeps the cursor where the look started, so that it never leaves the window while turning.
void CControlledCamera::PinCursor(const POINT& cursor)
{
    // Only the first call of a look records the spot, and every call moves the cursor back to it.
    if (!m_bCursorCaptured)
    {
        m_bCursorCaptured = true;
        m_SavedCursor = cursor;
    }
    m_pInput->SetCursorPos(m_SavedCursor.x, m_SavedCursor.y);
}

void CControlledCamera::ReleaseCursor()
{
    m_bCursorCaptured = false;
    m_pInput->SetCursorPos(m_SavedCursor.x, m_SavedCursor.y);
}

void CControlledCamera::Pan(const SMouseDelta& delta, float speed)
{
    const D3DXVECTOR3 forward = Transformed(D3DXVECTOR3(0, 0, 1), m_Orientation);
    const D3DXVECTOR3 right = GetRightOf(forward);
    const D3DXVECTOR3 up = Normalized(Cross(right, forward));
    // Mouse x moves along right and mouse y along the up axis. At speed 50, a delta of 10 mickeys
    // moves 50 × 10 × 0.3 = 150 units.
    m_Position += right * (speed * delta.x * kPanPerMickey) + up * (speed * delta.y * kPanPerMickey);
}

void CControlledCamera::Move(const SMoveKeys& keys, const SMouseDelta& delta, float speed)
{
    // Left wins when both strafe keys are held, and forward wins over back.
    const float strafe = keys.bLeft ? -1.0f : (keys.bRight ? 1.0f : 0.0f);
    if (strafe != 0)
        m_Position += GetRightOf(Transformed(D3DXVECTOR3(0, 0, 1), m_Orientation)) * (speed * strafe);

    const float ahead = keys.bForward ? 1.0f : (keys.bBack ? -1.0f : 0.0f);
    // A wheel movement replaces the key step for this tick. At speed 175, a wheel delta of 2 moves
    // 175 × 2 × 0.05 = 17.5 along forward.
    if (delta.wheel != 0)
        m_Position += GetForward() * (speed * delta.wheel * kWheelStep);
    else if (ahead != 0)
        m_Position += GetForward() * (speed * ahead);

    // Up and down move along frame y, which the swap makes world z. Holding both cancels out.
    if (keys.bUp)
        m_Position.y += speed;
    if (keys.bDown)
        m_Position.y -= speed;
}

// Runs on every tick a digit key is held, so the action repeats every 20 ms until release. Control
// saves the slot, else Shift forgets it, else the slot is restored.
void CControlledCamera::HandleDigitKeys()
{
    for (uint32_t i = 0; i < kStateCount; ++i)
    {
        if (!IsDown('0' + static_cast<int>(i)))
            continue;
        if (IsDown(VK_CONTROL))
            SaveState(i);
        else if (IsDown(VK_SHIFT))
            ForgetState(i);
        else
            RestoreState(i);
    }
}

void CControlledCamera::SaveState(uint32_t index)
{
    if (index >= kStateCount)
        return;
    StoreState(m_States[index]);
    m_States[index].bValid = 1;
}

void CControlledCamera::RestoreState(uint32_t index)
{
    if (index >= kStateCount || !m_States[index].bValid)
        return;
    TakeState(m_States[index]);
    m_bStateRestored = true;
}

void CControlledCamera::ForgetState(uint32_t index)
{
    if (index < kStateCount)
        m_States[index].bValid = 0;
}

// Only orientation, position, lens angle and planes are written, and bValid is left to the caller.
void CControlledCamera::StoreState(ControlledCameraState& state) const
{
    state.Orientation = m_Orientation;
    state.fNearPlane = GetNearPlane();
    state.fFarPlane = GetFarPlane();
    state.Position = m_Position;
    state.fFieldOfView = GetFieldOfView();
}

// The saved near and far planes are not taken back: they belong to the scene being looked at.
void CControlledCamera::TakeState(const ControlledCameraState& state)
{
    m_Orientation = state.Orientation;
    m_Position = state.Position;
    if (state.fFieldOfView > 0)
        SetFieldOfView(state.fFieldOfView);
}

// Writes the slots as raw records and succeeds only when every record was written and the file
// closed without error.
bool CControlledCamera::SaveStates(const std::string& path) const
{
    FILE* const file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const size_t written = std::fwrite(m_States.data(), sizeof(ControlledCameraState), m_States.size(), file);
    const bool closed = std::fclose(file) == 0;
    return written == m_States.size() && closed;
}

// A missing file returns false and leaves the slots untouched. Otherwise each slot takes its
// record when it was read and is usable, and becomes empty when damaged or missing.
bool CControlledCamera::LoadStates(const std::string& path)
{
    FILE* const file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<ControlledCameraState> records(kStateCount, ControlledCameraState::Fresh());
    const size_t read = std::fread(records.data(), sizeof(ControlledCameraState), records.size(), file);
    // Success needs exactly kStateCount records with nothing after them, and no damaged record.
    const bool atEnd = read == records.size() && std::fgetc(file) == EOF;
    std::fclose(file);
    bool usable = true;
    for (uint32_t i = 0; i < kStateCount; ++i)
    {
        if (i < read && !IsUsableState(records[i]))
        {
            LogPrint(GlobalLog, "Error: camera state %u in %s is damaged, it stays empty\n", i, path.c_str());
            usable = false;
        }
        m_States[i] = i < read && IsUsableState(records[i]) ? records[i] : ControlledCameraState::Fresh();
    }
    return atEnd && usable;
}

// Builds a view from orthonormal axes. Each axis goes in a column, and the last row holds minus
// the eye's projection on that axis. An eye at (0,0,-5) with forward (0,0,1) gives _43 = 5.
D3DXMATRIX MakeViewMatrix(const D3DXVECTOR3& forward, const D3DXVECTOR3& up, const D3DXVECTOR3& right,
                          const D3DXVECTOR3& eye)
{
    return D3DXMATRIX(right.x, up.x, forward.x, 0,  //
                      right.y, up.y, forward.y, 0,  //
                      right.z, up.z, forward.z, 0,  //
                      -D3DXVec3Dot(&eye, &right), -D3DXVec3Dot(&eye, &up), -D3DXVec3Dot(&eye, &forward), 1);
}
