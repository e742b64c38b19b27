// Bends the spine bones of a fish so that the body follows the curve of its path behind the head,
// and runs a swimming wave from head to tail. One modifier serves all the spine bones of a fish
// (added head to tail); the first bone the scene update reaches in a frame recomputes every
// bone's angle, and each bone then turns about its own local y axis.
//   CFishBodyModifier body;
//   for (Object* bone : spine) { bone->AddModifier(&body); body.AddBone(bone); }
//   body.SetTrajectory(&functor);   // every frame, with the wave parameters
#pragma once

#include "TrajectoryFunctor.h"

#include "Engine/Scene/Animation/ObjectModifier.h"
#include "Engine/Utils/LocalTimer.h"

#include <d3dx9math.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class Object;

struct FishBodyBone
{
    Object* Bone = nullptr;
    // Along the chain from the first bone, in world units at the time it was added.
    float Distance = 0;
    // About the bone's local y axis, radians.
    float Angle = 0;
    std::unique_ptr<CLocalTimer> Timer;
    // The bone's local matrix when it was added.
    D3DXMATRIX BaseMatrix;
};

class CFishBodyModifier : public ObjectModifier
{
public:
    static constexpr const char* kName = "FishBodyModifier";

    CFishBodyModifier();
    ~CFishBodyModifier();
    CFishBodyModifier(const CFishBodyModifier&) = delete;
    CFishBodyModifier& operator=(const CFishBodyModifier&) = delete;

    void Apply(Object* object) override;
    std::string GetName() const override { return kName; }

    void AddBone(Object* bone);
    // Every bone's angle from the path and the wave; advances the wave once per bone.
    void ComputeBending();

    // The path, borrowed; nothing bends without one.
    void SetTrajectory(CTrajectoryFunctor* trajectory) { m_pTrajectory = trajectory; }
    void SetWave(float frequency, float waveNumber, float amplitude, float waveDivisor)
    {
        m_Frequency = frequency;
        m_WaveNumber = waveNumber;
        m_Amplitude = amplitude;
        m_WaveDivisor = waveDivisor;
    }
    void SetMaxBend(float maxBend) { m_MaxBend = maxBend; }
    float GetMaxBend() const { return m_MaxBend; }
    float GetPhase() const { return m_Phase; }
    float GetFrequency() const { return m_Frequency; }
    float GetAmplitude() const { return m_Amplitude; }
    const std::vector<FishBodyBone>& GetBones() const { return m_Bones; }

private:
    float m_Phase = 0;
    float m_Frequency = 10.0f;
    float m_WaveNumber = 0.015f;
    float m_Amplitude = 1.0f;
    float m_WaveDivisor = 10.0f;
    std::vector<FishBodyBone> m_Bones;
    std::map<const Object*, int32_t> m_BoneIndex;
    CTrajectoryFunctor* m_pTrajectory = nullptr;
    CLocalTimer m_Timer;
    float m_MaxBend = D3DX_PI;
};
