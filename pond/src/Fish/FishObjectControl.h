// Binds one fish to its scene objects: the root dummy placed on the path with heading, roll and
// sway, the spine bent by a body modifier, eyes that dart about, jaw, gill and fin bones whose
// keyframe loop plays at rates from the speed law, a skin pair of its own each course, and the
// surfacing flags the water's fish waves read. Object names carry the fish number as "%02i".
// The second control of a fish number (the other group's) shares the first one's body and eye
// modifiers. A fish whose root, body or a spine bone is missing is not driven and stays hidden.
#pragma once

#include "FishBodyModifier.h"
#include "FishSettings.h"
#include "Pondwick.h"
#include "RandomRotationModifier.h"
#include "TrajectoryFunctor.h"

#include "Engine/Utils/LocalTimer.h"

#include <d3dx9math.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FishTrajectory;
class GeomObject;
class Material;
class Object;
class SkeletalAnimationModifier;

class CPondwick::CFishObjectControl
{
public:
    // The fish's own path read for its body: the point and direction half the offset behind the
    // fish's distance, kept 0.2 before the end.
    class CFishTrajectoryFunctor : public CTrajectoryFunctor
    {
    public:
        explicit CFishTrajectoryFunctor(FishTrajectory& trajectory) : m_Trajectory(trajectory) {}

        D3DXVECTOR3 GetPosition(float offset) override;
        D3DXVECTOR3 GetDirection(float offset) override;
        void SetDistance(float distance) { m_Distance = distance; }

    private:
        float SampleDistance(float offset) const;

        FishTrajectory& m_Trajectory;
        float m_Distance = 0;
    };

    CFishObjectControl(Scene& scene, int32_t fishNumber, CFishMotion& motion, FishSpeedControl& speedControl,
                       FishTexturePool& pool);
    ~CFishObjectControl();
    CFishObjectControl(const CFishObjectControl&) = delete;
    CFishObjectControl& operator=(const CFishObjectControl&) = delete;

    void SetSettings(const FishAnimationSettings& settings) { m_Animation = settings; }
    // Once a frame while the fish swims and its objects are updated.
    void Update(float distance);
    // Gives back the fish's skin pair and takes a free one from the pool.
    void ChooseSkin();
    // An undriven fish stays hidden.
    void SetPartsVisible(bool visible);
    // A new course: no roll or sway, and the roll targets of its Air stay.
    void StartCourse(float rollMid, float rollEnd);

    // The bend limit of the body at a goal type, stage weight and speed factor.
    static float LimitBend(int32_t goalType, float weight, float speedFactor);
    // The roll outside an Air stay: back towards 0 by at most dt x 0.3 pi, never past it.
    static float ReturnRoll(float roll, float dt);
    // The surfacing flags from whether the fish breaks the surface in this update.
    void UpdateSurfacing(bool atSurface);

    bool IsDriven() const { return m_bDriven; }
    uint8_t GetJustSurfaced() const { return m_JustSurfaced; }
    uint8_t GetAtSurface() const { return m_AtSurface; }
    float GetRoll() const { return m_Roll; }
    CFishBodyModifier* GetBodyModifier() const { return m_pBodyModifier; }
    bool OwnsBodyModifier() const { return m_pOwnBodyModifier != nullptr; }
    Material* GetBodyMaterial() const { return m_pBodyMaterial; }
    Material* GetFinMaterial() const { return m_pBodyMaterial2; }

private:
    // What one update reads of the path and the speed law at the fish's distance.
    struct SwimState
    {
        float Distance = 0;
        // The fish turns down steeply at the end of an Air stay: it breaks the surface.
        bool Surfacing = false;
        const FishGoal* Goal = nullptr;
        int32_t GoalType = -1;
        float Weight = 0;
        float StayFraction = 0;
        float SpeedFactor = 0;
        float Acceleration = 0;
    };
    // The gill pumping and body beat before the speed law scales them.
    struct SurfaceBeat
    {
        float GillRate;
        float Frequency;
    };

    SwimState ReadSwimState(float distance);
    // The path's direction leaned by the goal's heading bias.
    D3DXVECTOR3 LeanedHeading(const SwimState& swim) const;
    float AirStayRoll(const SwimState& swim) const;
    // The body wave and the bones' playback rates from the speed law and the surface.
    void BeatBody(const SwimState& swim);
    SurfaceBeat SurfaceBeatOf(const SwimState& swim) const;
    Object* FindRequired(const std::string& name);
    void AttachBodyModifier();
    void AttachEyeModifier(GeomObject* eye, CRandomRotationModifier& own, CRandomRotationModifier*& used);
    void FindBones();
    void PlaceRoot(const D3DXVECTOR3& point, const D3DXVECTOR3& heading, float turn);
    void SetPlaybackRates(float gill, float scale);
    void Detach();

    CLocalTimer m_Timer;
    float m_Sway = 0;
    float m_Roll = 0;
    float m_RollMid = 0;
    float m_RollEnd = 0;
    FishTexturePool& m_TexturePool;
    Scene& m_Scene;
    int32_t m_FishNumber;
    FishAnimationSettings m_Animation;
    CFishMotion& m_Motion;
    FishSpeedControl& m_SpeedControl;
    float m_BoneLength = 0;
    bool m_bDriven = true;
    Object* m_pRootDummy = nullptr;
    GeomObject* m_pBody = nullptr;
    Material* m_pBodyMaterial = nullptr;
    Material* m_pBodyMaterial2 = nullptr;
    D3DXMATRIX m_RootRotation;
    std::unique_ptr<SkeletalAnimationModifier> m_pSkeletalModifier;
    std::unique_ptr<CFishTrajectoryFunctor> m_pTrajectoryFunctor;
    // The body modifier used: this control's own, or the one the other control of the fish
    // number attached first.
    std::unique_ptr<CFishBodyModifier> m_pOwnBodyModifier;
    CFishBodyModifier* m_pBodyModifier = nullptr;
    std::vector<Object*> m_SpineBones;
    CRandomRotationModifier m_EyeModifier1;
    CRandomRotationModifier m_EyeModifier2;
    std::array<GeomObject*, 2> m_Eyes{};
    std::array<bool, 2> m_OwnsEyeModifier{};
    std::vector<Object*> m_JawBones;
    std::vector<Object*> m_GillBones;
    std::vector<Object*> m_FinBones;
    std::vector<GeomObject*> m_Parts;
    std::vector<Object*> m_DrivenFinBones;
    uint8_t m_JustSurfaced = 0;
    uint8_t m_AtSurface = 0;
};
