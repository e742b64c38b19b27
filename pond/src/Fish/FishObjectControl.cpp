#include "FishObjectControl.h"

#include "FishInterp.h"
#include "FishMotion.h"
#include "FishSpeedControl.h"

#include "Engine/Effects/Material.h"
#include "Engine/Scene/Animation/ImprovedNoise.h"
#include "Engine/Scene/Animation/SkeletalAnimationModifier.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/RandomSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr float kHalfPi = 1.57079637f;
constexpr float kPi = 3.14159274f;
constexpr double kEndMargin = 0.2;
// The body reads the path half its bones' offset behind the fish's distance.
constexpr double kBodyOffsetShare = 0.5;
constexpr float kEmptyPathPoint = 1e20f;
constexpr int32_t kFirstSpineBone = 2;
constexpr int32_t kLastSpineBone = 10;
// The surfacing test: a window of 50 units and a descent steeper than 0.3.
constexpr float kSurfacingWindow = 50.0f;
constexpr float kSurfacingSlope = 0.3f;
// The eyes: up to 20 degrees about x and z, held 0.3 to 2.5 s.
const D3DXVECTOR3 kEyeAngles(0.34906584f, 0, 0.34906584f);
constexpr float kEyeMinHold = 0.3f;
constexpr float kEyeMaxHold = 2.5f;
constexpr float kWaveNumber = 0.025f;
constexpr float kWaveDivisor = 10.0f;
// The rate every bone's keyframe loop plays at before the speed law scales it.
constexpr float kBaseRate = 1.001f;
constexpr int32_t kSkinTries = 30;

// The bend limit: at the surface it shrinks with the stage weight (none in the middle of the stay),
// and below a third of full speed it shrinks with the speed.
constexpr double kBendWeightExponent = 0.2;
constexpr float kSlowSpeedFactor = 0.3333f;
constexpr float kSlowBendGain = 3.0f;
// Outside an Air stay the roll returns to level at this share of pi a second.
constexpr float kRollReturnRate = 0.3f;

// A place in the noise field that one wobble of the fish reads along its path; the path length one
// noise unit spans is fixed or tuned.
struct NoisePlace
{
    float X;
    float Y;
};
constexpr NoisePlace kLeanNoise{0.4f, 0.3f};
constexpr float kLeanNoiseScale = 100.0f;
constexpr NoisePlace kRollNoise{0.3f, 0.5f};
constexpr float kRollNoiseScale = 80.0f;
constexpr NoisePlace kSwayNoise{0.33f, 0.15f};
constexpr NoisePlace kGillNoise{0.4f, 0.5f};

// The goal's heading bias leans the fish by 40 % to 100 % of the stage weight (noise between -1
// and 1 times 0.6 plus 0.4), and by 0.15 of that while it does not break the surface.
constexpr float kLeanNoiseShare = 0.6f;
constexpr float kLeanLeast = 0.4f;
constexpr float kSubmergedLeanShare = 0.15f;

// The roll of an Air stay by the stay's fraction: level until 2 %, rising to the course's middle
// roll at 70 % and on to its end roll at the end, with a wobble of up to pi / 20 at full weight;
// a tenth of it while the fish does not break the surface. The roll takes over from the return to
// level once 1 % of the stay has passed; the fish breaks the surface in its last 15 %.
constexpr float kRollStartFraction = 0.01f;
constexpr float kRollRiseFraction = 0.02f;
constexpr float kRollMidFraction = 0.7f;
constexpr float kRollRiseSpan = 0.68f;
constexpr float kRollEndSpan = 0.3f;
constexpr double kRollWobble = 0.157079637;
constexpr float kSubmergedRollShare = 0.1f;
constexpr float kBreakSurfaceFraction = 0.85f;

// At the surface the gills pump with a noisy stage weight (from a weight above 0.001) and the body
// beats up to 2.3 times as fast: 1 + 1.3 w^0.3.
constexpr float kLeastGillWeight = 0.001f;
constexpr double kSurfaceBeatExponent = 0.3;
constexpr double kSurfaceBeatGain = 1.3;
// The speed law's rate scales the beat within a third and three times.
constexpr float kLeastBeatScale = 1.0f / 3.0f;
constexpr float kMostBeatScale = 3.0f;

float NoiseAlong(const NoisePlace& place, float distance, float scale)
{
    return ImprovedNoise3(place.X, place.Y, distance / scale);
}

std::string FishName(const char* format, int32_t fishNumber)
{
    char name[64];
    std::snprintf(name, sizeof(name), format, fishNumber);
    return name;
}

std::string BoneName(int32_t fishNumber, int32_t bone)
{
    char name[64];
    std::snprintf(name, sizeof(name), "Fish%02i_Bone%02i", fishNumber, bone);
    return name;
}

D3DXVECTOR3 WorldPosition(const Object& object)
{
    const float* p = object.GetWorldPosition();
    return D3DXVECTOR3(p[0], p[1], p[2]);
}

IDirect3DBaseTexture9* FirstSkinTexture(Material* material)
{
    if (!material)
        return nullptr;
    const Map& map = material->GetDiffuseAlphaMap();
    return map.GetTextureCount() > 0 ? map.GetTextures()[0] : nullptr;
}

CRandomRotationModifier* FindEyeModifier(const Object& eye)
{
    for (int32_t i = 0; i < eye.GetModifierCount(); ++i)
        if (auto* found = dynamic_cast<CRandomRotationModifier*>(eye.GetModifier(i)))
            return found;
    return nullptr;
}
}  // namespace

float CPondwick::CFishObjectControl::CFishTrajectoryFunctor::SampleDistance(float offset) const
{
    // The end margin wins over the start: on a start piece shorter than the margin (two start points
    // drawn closer than the pose's look-ahead) a read at 0 would look past the path's end.
    float d = std::max(static_cast<float>(m_Distance - static_cast<double>(offset) * kBodyOffsetShare), 0.0f);
    const float end = m_Trajectory.GetEndDistance();
    if (!(d < end - kEndMargin))
        d = static_cast<float>(end - kEndMargin);
    return d;
}

D3DXVECTOR3 CPondwick::CFishObjectControl::CFishTrajectoryFunctor::GetPosition(float offset)
{
    if (m_Trajectory.IsEmpty())
        return D3DXVECTOR3(kEmptyPathPoint, kEmptyPathPoint, kEmptyPathPoint);
    return m_Trajectory.GetPoseAt(SampleDistance(offset)).Point;
}

D3DXVECTOR3 CPondwick::CFishObjectControl::CFishTrajectoryFunctor::GetDirection(float offset)
{
    if (m_Trajectory.IsEmpty())
        return D3DXVECTOR3(0, 0, 1);
    return m_Trajectory.GetPoseAt(SampleDistance(offset)).Dir;
}

CPondwick::CFishObjectControl::CFishObjectControl(Scene& scene, int32_t fishNumber, CFishMotion& motion,
                                                  FishSpeedControl& speedControl, FishTexturePool& pool)
    : m_TexturePool(pool), m_Scene(scene), m_FishNumber(fishNumber), m_Motion(motion), m_SpeedControl(speedControl)
{
    D3DXMatrixIdentity(&m_RootRotation);
    m_pTrajectoryFunctor = std::make_unique<CFishTrajectoryFunctor>(motion.GetTrajectory());

    m_pBodyMaterial = scene.FindMaterial(FishName("Fish %02i", fishNumber));
    m_pBodyMaterial2 = scene.FindMaterial(FishName("Fish %02i_01", fishNumber));
    m_pBody = scene.FindGeomObject(FishName("Fish%02i_body01", fishNumber));
    GeomObject* const eye1 = scene.FindGeomObject(FishName("Fish%02i_eye01", fishNumber));
    GeomObject* const eye2 = scene.FindGeomObject(FishName("Fish%02i_eye02", fishNumber));
    for (GeomObject* part : {m_pBody, eye1, eye2})
        if (part)
            m_Parts.push_back(part);

    // Without its root, body or spine the fish cannot be placed or bent: it plans unseen.
    m_pRootDummy = FindRequired(FishName("Fish%02i_Dummy01", fishNumber));
    if (m_pRootDummy && !m_pBody)
    {
        LogPrint(GlobalLog, "Fish %02i is not driven: the scene has no object \"%s\"\n", fishNumber,
                 FishName("Fish%02i_body01", fishNumber).c_str());
        m_bDriven = false;
    }
    for (int32_t bone = kFirstSpineBone; m_bDriven && bone <= kLastSpineBone; ++bone)
        if (Object* found = FindRequired(BoneName(fishNumber, bone)))
            m_SpineBones.push_back(found);
    if (!m_bDriven)
    {
        SetPartsVisible(false);
        return;
    }

    const D3DXVECTOR3 firstBone = WorldPosition(*m_SpineBones[1]) - WorldPosition(*m_SpineBones[0]);
    m_BoneLength = D3DXVec3Length(&firstBone);
    FindBones();
    // The fish's bones loop their keyframes (fin beats, gills, jaw) over the jaw's range.
    if (!m_JawBones.empty())
    {
        const Object& jaw = *m_JawBones.front();
        m_pRootDummy->PlayAnimation(static_cast<uint32_t>(jaw.GetAnimationStart()),
                                    static_cast<uint32_t>(jaw.GetAnimationEnd()), 1.0f, -1, true, false, 0);
    }
    m_RootRotation = m_pRootDummy->GetLocalMatrix();
    m_RootRotation._41 = 0;
    m_RootRotation._42 = 0;
    m_RootRotation._43 = 0;

    AttachBodyModifier();
    if (!m_pBody->FindModifier("SkeletalAnimationModifier"))
    {
        m_pSkeletalModifier = std::make_unique<SkeletalAnimationModifier>(&scene);
        m_pBody->AddModifier(m_pSkeletalModifier.get());
    }
    m_Eyes = {eye1, eye2};
    CRandomRotationModifier* used = nullptr;
    AttachEyeModifier(eye1, m_EyeModifier1, used);
    m_OwnsEyeModifier[0] = eye1 && used == &m_EyeModifier1;
    AttachEyeModifier(eye2, m_EyeModifier2, used);
    m_OwnsEyeModifier[1] = eye2 && used == &m_EyeModifier2;

    // The bind-pose bounds would cull the bent body: the fish is never culled.
    for (GeomObject* part : m_Parts)
        for (const auto& mesh : part->GetMeshes())
            if (mesh)
                mesh->SetTestVisibility(false);
}

CPondwick::CFishObjectControl::~CFishObjectControl()
{
    Detach();
}

Object* CPondwick::CFishObjectControl::FindRequired(const std::string& name)
{
    Object* const found = m_Scene.FindObject(name, Object::kObject);
    if (!found)
    {
        LogPrint(GlobalLog, "Fish %02i is not driven: the scene has no object \"%s\"\n", m_FishNumber, name.c_str());
        m_bDriven = false;
    }
    return found;
}

void CPondwick::CFishObjectControl::FindBones()
{
    // Missing jaw, gill and fin bones only beat less.
    const auto collect = [this](const char* format, std::initializer_list<int32_t> numbers, std::vector<Object*>& out) {
        char name[64];
        for (const int32_t number : numbers)
        {
            std::snprintf(name, sizeof(name), format, m_FishNumber, number);
            if (Object* bone = m_Scene.FindObject(name, Object::kObject))
                out.push_back(bone);
        }
    };
    collect("Fish%02i_jaw_Bone%02i", {1, 2, 3, 4}, m_JawBones);
    collect("Fish%02i_gills_Bone%02i", {1, 2}, m_GillBones);
    collect("Fish%02i_plav_Bone%02i", {5, 6, 7, 8, 9, 10, 11, 12}, m_FinBones);
    collect("Fish%02i_plav_Bone%02i", {1, 2, 4, 3}, m_DrivenFinBones);
}

void CPondwick::CFishObjectControl::AttachBodyModifier()
{
    Object* const head = m_SpineBones.front();
    if (auto* shared = dynamic_cast<CFishBodyModifier*>(head->FindModifier(CFishBodyModifier::kName)))
    {
        m_pBodyModifier = shared;
        return;
    }
    m_pOwnBodyModifier = std::make_unique<CFishBodyModifier>();
    m_pBodyModifier = m_pOwnBodyModifier.get();
    for (Object* bone : m_SpineBones)
    {
        bone->AddModifier(m_pBodyModifier);
        m_pBodyModifier->AddBone(bone);
    }
}

void CPondwick::CFishObjectControl::AttachEyeModifier(GeomObject* eye, CRandomRotationModifier& own,
                                                      CRandomRotationModifier*& used)
{
    used = nullptr;
    if (!eye)
        return;
    // The other group's control of this fish already moves the eye: once is enough.
    used = FindEyeModifier(*eye);
    if (used)
        return;
    own.SetParameters(kEyeAngles, kEyeMinHold, kEyeMaxHold);
    eye->AddModifier(&own);
    used = &own;
}

void CPondwick::CFishObjectControl::Detach()
{
    // Objects do not own their modifiers: the ones made here come off before they go, so that no
    // later scene update reaches them.
    if (m_pSkeletalModifier && m_pBody)
        m_pBody->RemoveModifier(m_pSkeletalModifier.get());
    if (m_pOwnBodyModifier)
        for (Object* bone : m_SpineBones)
            bone->RemoveModifier(m_pOwnBodyModifier.get());
    if (m_OwnsEyeModifier[0])
        m_Eyes[0]->RemoveModifier(&m_EyeModifier1);
    if (m_OwnsEyeModifier[1])
        m_Eyes[1]->RemoveModifier(&m_EyeModifier2);
}

float CPondwick::CFishObjectControl::LimitBend(int32_t goalType, float weight, float speedFactor)
{
    float limit = goalType == kFishGoalAir
                      ? static_cast<float>((1.0 - std::pow(weight, kBendWeightExponent)) * kHalfPi)
                      : kHalfPi;
    if (speedFactor < kSlowSpeedFactor)
        limit *= speedFactor * kSlowBendGain;
    return limit;
}

float CPondwick::CFishObjectControl::ReturnRoll(float roll, float dt)
{
    const float step = dt * kPi * kRollReturnRate;
    if (roll > 0)
        return std::max(roll - step, 0.0f);
    return std::min(roll + step, 0.0f);
}

void CPondwick::CFishObjectControl::UpdateSurfacing(bool atSurface)
{
    if (atSurface)
    {
        m_JustSurfaced = m_AtSurface ? 0 : 1;
        m_AtSurface = 1;
    }
    else
    {
        m_JustSurfaced = 0;
        m_AtSurface = 0;
    }
}

void CPondwick::CFishObjectControl::StartCourse(float rollMid, float rollEnd)
{
    m_Roll = 0;
    m_Sway = 0;
    m_RollMid = rollMid;
    m_RollEnd = rollEnd;
}

void CPondwick::CFishObjectControl::Update(float distance)
{
    const float dt = static_cast<float>(m_Timer.GetFrameDelta());
    if (!m_bDriven)
        return;
    m_pTrajectoryFunctor->SetDistance(distance);
    m_pBodyModifier->SetTrajectory(m_pTrajectoryFunctor.get());
    const SwimState swim = ReadSwimState(distance);
    m_pBodyModifier->SetMaxBend(LimitBend(swim.GoalType, swim.Weight, swim.SpeedFactor));
    const D3DXVECTOR3 heading = LeanedHeading(swim);
    m_Roll = swim.GoalType == kFishGoalAir && swim.StayFraction > kRollStartFraction ? AirStayRoll(swim)
                                                                                      : ReturnRoll(m_Roll, dt);
    UpdateSurfacing(swim.GoalType == kFishGoalAir && swim.StayFraction > kBreakSurfaceFraction && swim.Surfacing);
    m_Sway =
        NoiseAlong(kSwayNoise, distance, m_Animation.NoiseRotationScale) * m_Animation.NoiseRotationAmplitude * kPi;
    PlaceRoot(m_pTrajectoryFunctor->GetPosition(0), heading, m_Sway + m_Roll);
    BeatBody(swim);
}

CPondwick::CFishObjectControl::SwimState CPondwick::CFishObjectControl::ReadSwimState(float distance)
{
    // The surfacing test comes first: it latches in the motion.
    SwimState swim;
    swim.Distance = distance;
    swim.Surfacing = m_Motion.IsSurfacing(distance, kSurfacingWindow, kSurfacingSlope);
    const GoalStage stage = m_Motion.GetGoalStage(distance, true);
    swim.Goal = stage.Goal;
    swim.GoalType = stage.Goal ? stage.Goal->Type : -1;
    swim.Weight = stage.Weight;
    swim.StayFraction = m_Motion.GetStageFraction(distance, false);
    const float speed = m_SpeedControl.GetSpeed(distance);
    swim.SpeedFactor = m_SpeedControl.GetSpeedFactor(distance);
    // The speed factor a moment ahead gives the acceleration the beat follows.
    const float accelTime = m_Animation.AccelTime;
    const float ahead = m_SpeedControl.GetSpeedFactor(distance + speed * accelTime);
    swim.Acceleration = accelTime > 0 ? (ahead - swim.SpeedFactor) / accelTime : 0.0f;
    return swim;
}

D3DXVECTOR3 CPondwick::CFishObjectControl::LeanedHeading(const SwimState& swim) const
{
    const float lean = NoiseAlong(kLeanNoise, swim.Distance, kLeanNoiseScale) * kLeanNoiseShare + kLeanLeast;
    D3DXVECTOR3 bias(0, 0, 0);
    if (swim.Goal)
        bias = swim.Goal->HeadingBias * (swim.Weight * lean);
    if (!swim.Surfacing)
        bias *= kSubmergedLeanShare;
    D3DXVECTOR3 heading = m_pTrajectoryFunctor->GetDirection(0) + bias;
    D3DXVec3Normalize(&heading, &heading);
    return heading;
}

float CPondwick::CFishObjectControl::AirStayRoll(const SwimState& swim) const
{
    const float fraction = swim.StayFraction;
    float target = 0;
    if (fraction < kRollRiseFraction)
        target = 0;
    else if (fraction < kRollMidFraction)
        target = m_RollMid * (fraction - kRollRiseFraction) / kRollRiseSpan;
    else
        target = m_RollMid + (m_RollEnd - m_RollMid) * (fraction - kRollMidFraction) / kRollEndSpan;
    const double noise = NoiseAlong(kRollNoise, swim.Distance, kRollNoiseScale);
    float roll = static_cast<float>(target + noise * kRollWobble * swim.Weight);
    roll = std::max(-kHalfPi, std::min(roll, kHalfPi));
    if (!swim.Surfacing)
        roll *= kSubmergedRollShare;
    return roll;
}

void CPondwick::CFishObjectControl::BeatBody(const SwimState& swim)
{
    const float f0 = swim.SpeedFactor;
    const float acceleration = swim.Acceleration;
    const float maxAccel = m_Animation.MaxAbsAccel;
    const float rate = Interp(m_Animation.SpeedFactors, f0, 0, 1) *
                       Interp(m_Animation.AccelFactors, acceleration, -maxAccel, maxAccel);
    const float amplitude = Interp(m_Animation.BodySpeedFactorsAmplitude, f0, 0, 1) * m_Animation.BodyBaseAmplitude *
                            Interp(m_Animation.BodyAccelFactorsAmplitude, acceleration, -maxAccel, maxAccel);
    const SurfaceBeat beat = SurfaceBeatOf(swim);
    const float scale = std::max(kLeastBeatScale, std::min(rate, kMostBeatScale));
    m_pBodyModifier->SetWave(beat.Frequency * scale, kWaveNumber, amplitude * scale, kWaveDivisor);
    SetPlaybackRates(beat.GillRate, scale);
}

CPondwick::CFishObjectControl::SurfaceBeat CPondwick::CFishObjectControl::SurfaceBeatOf(const SwimState& swim) const
{
    SurfaceBeat beat{kBaseRate, m_Animation.BodySpeedBase};
    const float w = swim.Weight;
    switch (swim.GoalType)
    {
    case kFishGoalAir:
        if (swim.Surfacing)
        {
            if (w > kLeastGillWeight)
            {
                const float noise = NoiseAlong(kGillNoise, swim.Distance, m_Animation.GillsAirNoiseScale);
                const float pumping = std::max(noise * m_Animation.GillsAirNoiseFactor + w, 0.0f);
                beat.GillRate = (pumping * m_Animation.GillsAnimAirFactor + 1.0f) * kBaseRate;
            }
            beat.Frequency =
                static_cast<float>((std::pow(w, kSurfaceBeatExponent) * kSurfaceBeatGain + 1.0) * beat.Frequency);
        }
        break;
    case kFishGoalBottom:
    case kFishGoalResearch:
        break;
    default:
        LogFishError(kFishLineUnknownGoalType);
        break;
    }
    return beat;
}

void CPondwick::CFishObjectControl::PlaceRoot(const D3DXVECTOR3& point, const D3DXVECTOR3& heading, float turn)
{
    D3DXVECTOR3 side(-heading.y, heading.x, 0);
    D3DXVec3Normalize(&side, &side);
    D3DXVECTOR3 up;
    D3DXVec3Cross(&up, &heading, &side);
    D3DXVec3Normalize(&up, &up);
    // The model's +x goes to the side, +y to the heading, +z up.
    const D3DXMATRIX orientation(side.x, side.y, side.z, 0, heading.x, heading.y, heading.z, 0, up.x, up.y, up.z, 0, 0,
                                 0, 0, 1);
    D3DXMATRIX about;
    D3DXMatrixRotationAxis(&about, &heading, turn);
    D3DXMATRIX to;
    D3DXMatrixTranslation(&to, point.x, point.y, point.z);
    m_pRootDummy->SetLocalMatrix(m_RootRotation * orientation * about * to);
}

void CPondwick::CFishObjectControl::SetPlaybackRates(float gill, float scale)
{
    for (Object* bone : m_JawBones)
        bone->SetAnimationSpeed(gill, false);
    for (Object* bone : m_GillBones)
        bone->SetAnimationSpeed(gill, false);
    for (Object* bone : m_FinBones)
        bone->SetAnimationSpeed(kBaseRate, false);
    for (Object* bone : m_DrivenFinBones)
        bone->SetAnimationSpeed(scale * kBaseRate, false);
}

void CPondwick::CFishObjectControl::ChooseSkin()
{
    if (!m_pBodyMaterial || !m_pBodyMaterial2 || m_TexturePool.empty())
        return;
    const auto old = m_TexturePool.find(FirstSkinTexture(m_pBodyMaterial));
    if (old != m_TexturePool.end())
        old->second.first = false;
    m_pBodyMaterial->GetDiffuseAlphaMap().ClearTextures();
    m_pBodyMaterial2->GetDiffuseAlphaMap().ClearTextures();

    auto chosen = m_TexturePool.begin();
    for (int32_t attempt = 0; attempt < kSkinTries; ++attempt)
    {
        auto entry = m_TexturePool.begin();
        std::advance(entry, DrawRandom() % static_cast<int>(m_TexturePool.size()));
        if (!entry->second.first)
        {
            chosen = entry;
            break;
        }
    }
    m_pBodyMaterial->GetDiffuseAlphaMap().AddTexture(chosen->first);
    m_pBodyMaterial2->GetDiffuseAlphaMap().AddTexture(chosen->second.second);
    chosen->second.first = true;
}

void CPondwick::CFishObjectControl::SetPartsVisible(bool visible)
{
    const bool shown = visible && m_bDriven;
    for (GeomObject* part : m_Parts)
    {
        part->SetVisible(shown, false);
        for (Object* child : part->GetChildren())
            if (child->GetType() == Object::kGeomObject)
                child->SetVisible(shown, true);
    }
}
