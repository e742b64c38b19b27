// The free-fly debug camera: a Camera named "ControlledCamera" that a developer steers while the
// pond runs. The mouse turns it (left or middle button; with the middle button it circles the
// object picked in the object information panel), the right button pans, the wheel and the arrow
// keys (or W, A, S, D, R, F) move it; Ctrl+digit saves a state, the digit restores it, Shift+digit
// forgets it. It reads its input on its own 20 ms timer, dispatched by the thread's message loop,
// not in the frame. One camera lives per process (this or the orbit camera); its ten states
// persist in "ControlledCameraStates.bin" in the user's application data folder.
//   scene.SetCurrentCamera(CControlledCamera::GetInstance(scene.GetCurrentCamera()));
#pragma once

#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Utils/Singleton.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

class ICameraInput;

// One saved camera state: a 128-byte record, also the unit of the states file (little-endian).
struct ControlledCameraState
{
    D3DXVECTOR3 Position;
    // The orbit camera's.
    D3DXVECTOR3 Centre;
    D3DXVECTOR3 LookDirection;
    // The free-fly camera's, row by row.
    D3DXMATRIX Orientation;
    uint32_t Unused[2];
    uint8_t bValid;
    uint8_t Padding[3];
    float fFarPlane;
    float fNearPlane;
    float fFieldOfView;
    float fRoll;

    // Not valid, every byte 0.
    static ControlledCameraState Fresh();
};
static_assert(sizeof(ControlledCameraState) == 128, "the states file holds 128-byte records");
static_assert(std::is_trivially_copyable_v<ControlledCameraState>, "records are read and written as bytes");

class CControlledCamera : public Camera, public singleton<CControlledCamera>
{
public:
    static constexpr uint32_t kStateCount = 10;
    static constexpr const char* kStatesFileName = "ControlledCameraStates.bin";

    // Field of view pi/3, near 2, far 70000, move speed 40, at the frame's origin.
    CControlledCamera();
    // Writes the states file when the camera saves its states.
    ~CControlledCamera() override;
    CControlledCamera(const CControlledCamera&) = delete;
    CControlledCamera& operator=(const CControlledCamera&) = delete;

    // The process's controlled camera, made on first use: from saved state 1 when there is one,
    // else from the scene camera's place and lens (may be null). Starts the 20 ms input timer.
    static CControlledCamera* GetInstance(Camera* sceneCamera);
    // Installs the camera (the previous one is deleted, writing its states file first).
    static void SetInstance(std::unique_ptr<CControlledCamera> camera);
    static CControlledCamera* GetInstanceIfExists() { return PeekInstance(); }
    // "ControlledCameraStates.bin" in the user's application data folder.
    static std::string GetStatesFilePath();

    // One timer tick of input.
    virtual void Update();
    // Whether the camera reads the key (or mouse button), so that it must not end the screensaver.
    virtual bool IsControlKey(int virtualKey) const;
    virtual void GetRotationAngles(float angles[2]) const;

    // The world position: the frame position with its y and z exchanged (as kept while Y and Z
    // are swapped).
    const float* GetWorldPosition() const override;
    // The position in the camera's frame (y up).
    void SetPosition(const D3DXVECTOR3& point) override;
    void UpdateViewMatrix() override;

    const D3DXVECTOR3& GetPosition() const { return m_Position; }
    const D3DXMATRIX& GetOrientation() const { return m_Orientation; }
    void SetOrientation(const D3DXMATRIX& orientation);
    void SetRotationAngles(float first, float second);
    float GetMoveSpeed() const { return m_fMoveSpeed; }
    void SetMoveSpeed(float speed) { m_fMoveSpeed = speed; }
    // A frozen camera only follows the mouse totals.
    void SetFrozen(bool frozen);
    void SetLetterKeys(bool on) { m_bLetterKeys = on; }
    // The window that bounds mouse control; without one the device's window does.
    void SetWindow(HWND window) { m_hWindow = window; }
    bool IsCursorOutside() const { return m_bCursorOutside; }
    bool IsStateRestored() const { return m_bStateRestored; }
    void SetSaveStates(bool on) { m_bSaveStates = on; }

    // Saved states by digit 0 to 9; other indexes are ignored.
    void SaveState(uint32_t index);
    void RestoreState(uint32_t index);
    void ForgetState(uint32_t index);
    const ControlledCameraState& GetState(uint32_t index) const { return m_States.at(index); }
    // True only when all ten records were written, or read; a short file leaves the records it
    // lacks empty, a record that holds no usable numbers is logged and left empty.
    bool SaveStates(const std::string& path) const;
    bool LoadStates(const std::string& path);

    // The keyboard and cursor it reads; the system's unless a test gives another (not owned).
    void SetInput(ICameraInput* input);

protected:
    // Starts the 20 ms input timer unless it runs.
    static void StartInputTimer();

    struct SMoveKeys
    {
        bool bLeft = false;
        bool bRight = false;
        bool bForward = false;
        bool bBack = false;
        bool bUp = false;
        bool bDown = false;
    };

    bool IsDown(int virtualKey) const;
    bool IsToggled(int virtualKey) const;
    SMoveKeys ReadMoveKeys() const;
    // Ctrl+digit saves, Shift+digit forgets, the digit alone restores.
    void HandleDigitKeys();
    bool UsesLetterKeys() const { return m_bLetterKeys; }
    ICameraInput& Input() const { return *m_pInput; }
    void SetStateRestored() { m_bStateRestored = true; }
    void SetFramePosition(const D3DXVECTOR3& position) { m_Position = position; }
    ControlledCameraState& StateRecord(uint32_t index) { return m_States[index]; }
    // The camera's own part of a saved record, and taking it back.
    virtual void StoreState(ControlledCameraState& state) const;
    virtual void TakeState(const ControlledCameraState& state);

private:
    // Mouse movement since the last tick (x, y, wheel).
    struct SMouseDelta
    {
        int32_t x = 0;
        int32_t y = 0;
        int32_t wheel = 0;
    };

    void StartFromState(const ControlledCameraState& state);
    void StartFromSceneCamera(Camera& sceneCamera);
    SMouseDelta PollMouse();
    bool IsCursorInsideWindow(const POINT& cursor) const;
    HWND GetControlWindow() const;
    void Look(const SMouseDelta& delta, bool orbit);
    void PinCursor(const POINT& cursor);
    void ReleaseCursor();
    void Pan(const SMouseDelta& delta, float speed);
    void Move(const SMoveKeys& keys, const SMouseDelta& delta, float speed);
    D3DXVECTOR3 GetForward() const;
    static D3DXVECTOR3 GetRightOf(const D3DXVECTOR3& forward);

    bool m_bSaveStates = true;
    D3DXVECTOR3 m_Position;
    D3DXMATRIX m_Orientation;
    float m_RotationAngles[2] = {};
    float m_fMoveSpeed = 40;
    std::vector<ControlledCameraState> m_States;
    bool m_bLetterKeys = false;
    int32_t m_LastMouseTotals[4] = {};
    bool m_bFrozen = false;
    HWND m_hWindow = nullptr;
    bool m_bCursorOutside = false;
    bool m_bStateRestored = false;
    bool m_bCursorCaptured = false;
    POINT m_SavedCursor = {};
    ICameraInput* m_pInput;
    mutable D3DXVECTOR3 m_WorldPosition;
};

// A view matrix from the camera's axes in world coordinates and its eye point.
D3DXMATRIX MakeViewMatrix(const D3DXVECTOR3& forward, const D3DXVECTOR3& up, const D3DXVECTOR3& right,
                          const D3DXVECTOR3& eye);
