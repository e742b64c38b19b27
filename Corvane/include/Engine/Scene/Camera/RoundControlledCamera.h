// The orbit debug camera: a controlled camera that works in world coordinates, circles the world
// origin with the arrow keys (or W, A, S, D) while it keeps looking along its look direction, turns
// that direction with the mouse (while the left button is down, unless switched off) within bounds
// on its angle to the centre, zooms with End and Insert and rolls with Delete and Page Down.
//   CRoundControlledCamera::GetInstance(true)->Apply();
#pragma once

#include "Engine/Scene/Camera/ControlledCamera.h"

class CRoundControlledCamera : public CControlledCamera
{
public:
    // At (0, 0, 20000) looking along +y; with the flag the states file is read (a valid state 1
    // is taken) and written again when the camera goes.
    explicit CRoundControlledCamera(bool loadAndSaveStates);
    ~CRoundControlledCamera() override;

    // The process's controlled camera; when there is none, an orbit camera made with the flag,
    // with the 20 ms input timer started.
    static CControlledCamera* GetInstance(bool loadAndSaveStates);

    void Update() override;
    bool IsControlKey(int virtualKey) const override;
    const float* GetWorldPosition() const override;
    void UpdateViewMatrix() override;

    // Bounds (radians) on the angle between the look direction and the direction to the centre;
    // the look direction is aimed halfway between them.
    void SetAngleLimits(float minimum, float maximum);
    // The distance from the origin along the direction from the centre.
    void SetDistance(float distance);
    void SetPositionAndDirection(const D3DXVECTOR3& position, const D3DXVECTOR3& lookDirection);
    void SetOptions(bool requireButton, bool rollKeys, bool zoomKeys, bool angleLimits);
    const D3DXVECTOR3& GetLookDirection() const { return m_LookDirection; }
    const D3DXVECTOR3& GetCentre() const { return m_Centre; }
    float GetRoll() const { return m_fRoll; }

protected:
    void StoreState(ControlledCameraState& state) const override;
    void TakeState(const ControlledCameraState& state) override;

private:
    void Look(POINT& cursor);
    void ShowHiddenCursor();
    void Circle(const SMoveKeys& keys);
    void Turn(const D3DXMATRIX& rotation);
    void AimBetweenLimits();

    D3DXVECTOR3 m_Centre;
    D3DXVECTOR3 m_LookDirection;
    float m_fRoll = 0;
    float m_fMinimumAngle = 0.5235988f;
    float m_fMaximumAngle = 2.0943952f;
    bool m_bRequireButton = true;
    bool m_bRollKeys = true;
    bool m_bAngleLimits = true;
    bool m_bZoomKeys = true;
    bool m_bCursorShown = true;
    POINT m_HiddenAt = {};
    bool m_bHasLastCursor = false;
    POINT m_LastCursor = {};
    mutable D3DXVECTOR3 m_WorldPosition;
};
