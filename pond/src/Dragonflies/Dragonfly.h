// The dragonfly that now and then visits the pond: one of several models at a time, shown after a
// random hidden time, darting about the flight box in straight hops (a turn on the spot towards the
// next target, then a flight at constant speed) with pauses between, and hidden again once it has
// been out of the camera's view for a while. A looping wing sound follows it and fades with its
// distance from the middle of the box. The flight is a machine of named states whose "start", "do"
// and "stop" actions are found by name; hops alternate with pauses ("FlyRotate", "Stay").
//   CDragonfly dragonfly;
//   dragonfly.AddParts(model);                 // for every model of the scene
//   dragonfly.SetPointSelector(&forward);
//   dragonfly.SetAppearTime(30, 150);          // and the other tuning values
//   dragonfly.SetArea(boxMin, boxMax);
//   dragonfly.Update(scene.GetCurrentCamera()); // once a frame
#pragma once

#include "DragonflyParts.h"

#include "Engine/Utils/LocalTimer.h"

#include <d3dx9math.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class Camera;
class CFlyPointSelectionFunctor;
class SoundObject;

// Gives the next wing sound to play, or null when there is none.
using WingSoundPicker = std::function<SoundObject*()>;

// The wing sound's volume in percent at a distance from the middle of the flight box: full within
// 200 units, silent from 350, falling along a quarter sine between.
uint32_t WingSoundPercent(float distance);

class CDragonfly
{
public:
    CDragonfly();
    // The actions are bound to this object.
    CDragonfly(const CDragonfly&) = delete;
    CDragonfly& operator=(const CDragonfly&) = delete;

    void AddParts(const DragonflyParts& parts);
    // Forgets every model and the wing sound (their scene is gone), touching neither; the
    // dragonfly is inactive.
    void RemoveParts();
    void SetArea(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum);
    // Borrowed; it must outlive the dragonfly's flights.
    void SetPointSelector(CFlyPointSelectionFunctor* selector) { m_pPointSelector = selector; }
    void SetMoveSpeed(float from, float to);
    void SetSegmentLength(float from, float to);
    void SetStayTime(float from, float to);
    void SetTimeToDisappear(float time) { m_fTimeToDisappear = time; }
    // Radians per second.
    void SetRotationSpeed(float speed) { m_fRotationSpeed = speed; }
    // Stores the bounds of the hidden time, then hides the dragonfly (Reset).
    void SetAppearTime(float from, float to);
    void SetWingSounds(WingSoundPicker picker) { m_PickWingSound = std::move(picker); }

    // Hides the dragonfly and draws the hidden time before it appears again. A playing wing sound
    // stops in the next Update.
    void Reset();
    // One frame; the camera is the scene's current one (null: no view test).
    void Update(Camera* camera);

    bool IsActive() const { return m_bActive; }
    const std::string& GetState() const { return m_strState; }
    // The model shown (or last shown).
    int GetCurrent() const { return m_iCurrent; }
    size_t GetModelCount() const { return m_Parts.size(); }
    const D3DXVECTOR3& GetSegmentStart() const { return m_SegmentStart; }
    const D3DXVECTOR3& GetSegmentEnd() const { return m_SegmentEnd; }
    SoundObject* GetWingSound() const { return m_pWingSound; }

private:
    using Action = void (CDragonfly::*)();

    void BuildActionTable();
    void RunAction(const char* phase);
    static std::string NextState(const std::string& finished);

    void Appear();
    void CheckVisibility(Camera* camera);
    void UpdateWingSound();
    D3DXVECTOR3 RandomBorderPoint() const;
    D3DXVECTOR3 GetBoxCentre() const;
    const DragonflyParts& Model() const { return m_Parts[m_iCurrent]; }
    const D3DXMATRIX& RootMatrix() const;
    D3DXVECTOR3 RootPosition() const;
    void MoveTo(const D3DXVECTOR3& position);
    // The next hop's start and end, as a hop after an appearance or one after the last.
    void BeginSegment(float length);
    void StartFlight();
    void FlyAlongSegment(double time);

    // The actions.
    void StartFly();
    void DoFly();
    void StartRotate();
    void DoRotate();
    void StartStay();
    void StartFlyRotate();
    void DoFlyRotate();
    void NoAction() {}

    int m_iCurrent = 0;
    std::vector<DragonflyParts> m_Parts;
    float m_fMoveSpeedFrom = 0.0f;
    float m_fMoveSpeedTo = 0.0f;
    float m_fSegmentLengthFrom = 0.0f;
    float m_fSegmentLengthTo = 0.0f;
    float m_fStayTimeFrom = 0.0f;
    float m_fStayTimeTo = 0.0f;
    float m_fTimeToDisappear = 0.0f;
    WingSoundPicker m_PickWingSound;
    SoundObject* m_pWingSound = nullptr;
    CFlyPointSelectionFunctor* m_pPointSelector = nullptr;
    D3DXVECTOR3 m_BoxMin{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_BoxMax{0.0f, 0.0f, 0.0f};
    float m_fAppearTimeFrom = 0.0f;
    float m_fAppearTimeTo = 0.0f;
    D3DXVECTOR3 m_SegmentStart{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_SegmentEnd{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_Position{0.0f, 0.0f, 0.0f};
    float m_fTurnAngle = 0.0f;
    D3DXMATRIX m_RestMatrix;
    std::string m_strState = "Stay";
    float m_fStateDuration = 1.0f;
    CLocalTimer m_StateTimer;
    bool m_bFirstFlight = true;
    float m_fAppearDelay = 0.0f;
    bool m_bActive = false;
    CLocalTimer m_AppearTimer;
    CLocalTimer m_OutOfViewTimer;
    bool m_bTurnDone = false;
    float m_fTurnDuration = 0.0f;
    float m_fRotationSpeed = 0.0f;
    std::map<std::string, Action> m_Actions;
};
