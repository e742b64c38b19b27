/*
 * Runs the dragonfly's life from frame to frame. While inactive, Update waits out a random hidden
 * time and then calls Appear; while active, it steps a state machine and hides the model once it
 * has been out of view for too long. States are driven by member functions looked up by phase name
 * joined to state name, so the "start", "do" and "stop" calls share one table built in the
 * constructor. Appear picks a model, starts the first hop and takes a wing sound. Each Update sets
 * that sound's position from the root and its volume from the root's distance to the box centre.
 */
#include "Dragonfly.h"

#include "FlyPointSelection.h"

#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/Object.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Utils/FloatMath.h"
#include "Engine/Utils/RandomSource.h"

namespace
{
// The wing sound is heard fully near the middle of the box and fades out over this band.
constexpr float kFullVolumeDistance = 200.0f;
constexpr float kSilentDistance = 350.0f;
// A quarter turn, so the fade's sine reaches 1, and the volume 0, exactly at the silent distance.
constexpr float kHalfPi = 1.5707963705062866f;
}  // namespace

uint32_t WingSoundPercent(float distance)
{
    if (distance < kFullVolumeDistance)
        return 100;
    // The negated test also sends NaN to silence, and a distance of exactly 350 counts as silent.
    if (!(distance < kSilentDistance))
        return 0;
    // Example: 237.5 gives a fade of 0.25 and a sine of 0.383, so the volume is 0.617 and
    // truncation returns 61. A distance of 275 gives a fade of 0.5 and returns 29.
    const float fade = (distance - kFullVolumeDistance) / (kSilentDistance - kFullVolumeDistance);
    const float volume = 1.0f - SinF(fade * kHalfPi);
    return static_cast<uint32_t>(volume * 100.0f);
}

CDragonfly::CDragonfly()
{
    // The rest matrix stays identity until a hop or a rotation first records the root there.
    D3DXMatrixIdentity(&m_RestMatrix);
    BuildActionTable();
}

void CDragonfly::BuildActionTable()
{
    static const struct
    {
        const char* pName;
        Action action;
    } kActions[] = {
        {"startFly", &CDragonfly::StartFly},           {"doFly", &CDragonfly::DoFly},
        {"stopFly", &CDragonfly::NoAction},            {"startRotate", &CDragonfly::StartRotate},
        {"doRotate", &CDragonfly::DoRotate},           {"stopRotate", &CDragonfly::NoAction},
        {"startStay", &CDragonfly::StartStay},         {"doStay", &CDragonfly::NoAction},
        {"stopStay", &CDragonfly::NoAction},           {"startFlyRotate", &CDragonfly::StartFlyRotate},
        {"doFlyRotate", &CDragonfly::DoFlyRotate},     {"stopFlyRotate", &CDragonfly::NoAction},
    };
    for (const auto& record : kActions)
        m_Actions[record.pName] = record.action;
}

void CDragonfly::RunAction(const char* phase)
{
    // Concatenation builds keys such as "start" + "FlyRotate" = "startFlyRotate"; a name missing
    // from the table does nothing.
    const auto found = m_Actions.find(phase + m_strState);
    if (found != m_Actions.end())
        (this->*found->second)();
}

std::string CDragonfly::NextState(const std::string& finished)
{
    // Only a finished hop leads to a pause; every other state, "Stay" included, leads to a hop.
    return finished == "FlyRotate" ? "Stay" : "FlyRotate";
}

void CDragonfly::AddParts(const DragonflyParts& parts)
{
    m_Parts.push_back(parts);
}

void CDragonfly::RemoveParts()
{
    m_Parts.clear();
    m_iCurrent = 0;
    m_bActive = false;
    // The sounds went with the scene.
    m_pWingSound = nullptr;
}

void CDragonfly::SetArea(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum)
{
    m_BoxMin = minimum;
    m_BoxMax = maximum;
}

void CDragonfly::SetMoveSpeed(float from, float to)
{
    m_fMoveSpeedFrom = from;
    m_fMoveSpeedTo = to;
}

void CDragonfly::SetSegmentLength(float from, float to)
{
    m_fSegmentLengthFrom = from;
    m_fSegmentLengthTo = to;
}

void CDragonfly::SetStayTime(float from, float to)
{
    m_fStayTimeFrom = from;
    m_fStayTimeTo = to;
}

void CDragonfly::SetAppearTime(float from, float to)
{
    m_fAppearTimeFrom = from;
    m_fAppearTimeTo = to;
    // Reset draws the hidden time, so it has to come after the new bounds are stored.
    Reset();
}

void CDragonfly::Reset()
{
    m_bActive = false;
    m_fAppearDelay = RandomRange(m_fAppearTimeFrom, m_fAppearTimeTo);
    m_AppearTimer.SetTime(0.0f);
    if (!m_Parts.empty())
        Model().SetVisible(false);
}

void CDragonfly::Update(Camera* camera)
{
    if (m_bActive)
    {
        // The frame that ends a state only hands over to the next one.
        if (m_StateTimer.GetTime() >= m_fStateDuration)
        {
            // "stop" runs under the old state and "start" under the new one. The return means this
            // frame neither tests the view nor touches the sound.
            m_StateTimer.SetTime(0.0f);
            RunAction("stop");
            m_strState = NextState(m_strState);
            RunAction("start");
            return;
        }
        RunAction("do");
        CheckVisibility(camera);
        // CheckVisibility may have called Reset, which clears m_bActive.
        if (m_bActive && m_pWingSound)
            m_pWingSound->SetPosition(RootPosition());
    }
    else
    {
        if (m_AppearTimer.GetTime() > m_fAppearDelay)
            Appear();
        // Reached on the frame after a Reset, or after an Appear that found no model or no
        // selector.
        if (!m_bActive && m_pWingSound)
        {
            m_pWingSound->StopBuffer();
            m_pWingSound = nullptr;
        }
    }
    UpdateWingSound();
}

void CDragonfly::Appear()
{
    // Without a model, or without a way to choose targets, there is nothing to fly.
    if (m_Parts.empty() || !m_pPointSelector)
        return;
    m_bActive = true;
    // Makes the next BeginSegment start on a side of the box instead of at the last position.
    m_bFirstFlight = true;
    // The model first, so that the hop starts from the model that is shown.
    m_iCurrent = static_cast<int>(static_cast<unsigned>(DrawRandom()) % m_Parts.size());
    Model().SetVisible(true);
    StartFlyRotate();
    // The hidden time must not count as time out of view.
    m_OutOfViewTimer.SetTime(0.0f);
    SoundObject* const next = m_PickWingSound ? m_PickWingSound() : nullptr;
    // When the picker gives no sound, the current one, if any, is kept.
    if (!next)
        return;
    if (m_pWingSound)
        m_pWingSound->StopBuffer();
    m_pWingSound = next;
    // Starts silent; the UpdateWingSound call at the end of this Update sets the real volume.
    m_pWingSound->SetVolume(0);
    m_pWingSound->PlayBuffer(true);
}

void CDragonfly::CheckVisibility(Camera* camera)
{
    // IsInView tests against the last applied camera, so with a null camera whatever was applied
    // before is used.
    if (camera)
        camera->Apply();
    if (Model().IsInView())
    {
        m_OutOfViewTimer.SetTime(0.0f);
        return;
    }
    // The model must be out of view strictly longer than the disappear time. Reset hides it but
    // leaves the sound to the next Update.
    if (m_OutOfViewTimer.GetTime() > m_fTimeToDisappear)
        Reset();
}

void CDragonfly::UpdateWingSound()
{
    if (!m_pWingSound)
        return;
    const D3DXVECTOR3 offset = RootPosition() - GetBoxCentre();
    m_pWingSound->SetVolume(WingSoundPercent(D3DXVec3Length(&offset)));
}

D3DXVECTOR3 CDragonfly::GetBoxCentre() const
{
    return (m_BoxMin + m_BoxMax) * 0.5f;
}

const D3DXMATRIX& CDragonfly::RootMatrix() const
{
    // Static so that the returned reference stays valid; it is used when there is no model or the
    // model has no root.
    static const D3DXMATRIX kIdentity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const Object* const root = m_Parts.empty() ? nullptr : Model().pRoot;
    return root ? root->GetLocalMatrix() : kIdentity;
}

D3DXVECTOR3 CDragonfly::RootPosition() const
{
    const D3DXMATRIX& root = RootMatrix();
    // D3DX matrices keep the translation in the fourth row.
    return D3DXVECTOR3(root._41, root._42, root._43);
}
