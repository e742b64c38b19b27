// The water material's technique choice and the values its effect variables take from the tuning
// tree. The pond's water pass calls both every frame; the water set-up writes the values into every
// technique of the water effect once.
//   ChooseWaterTechnique(*material, waterQuality, bothCubeMaps);
//   WriteWaterEffectParameters(material->GetTechnique(), "Water", tuning, fovFactor, timeSeconds);
#pragma once

#include <cstdint>
#include <string>

class Material;
class Technique;
class TuningControl;

// The pond's water effect, which the water material names and the refraction lookup is given.
extern const char kWaterEffectName[];
// The prefix of the water's own effect keys ("Water.BumpReflectIntensity"); another prefix gets a
// still, untiled bump.
extern const char kWaterKeyPrefix[];

// The technique the water keeps after the material's effect update: the first surviving one with
// the quality and both cube maps, "NoBump" without the quality, "NoCubeTex" without a cube map;
// "Wrecking" is never left. A material without a technique stays as it is.
void ChooseWaterTechnique(Material& material, bool waterQuality, bool bothCubeMaps);

// The two intensities are read (and so created in the tuning tree) always; every other key only when
// the technique has the variable it feeds. Null technique: only the two reads.
void WriteWaterEffectParameters(Technique* technique, const std::string& prefix, TuningControl& tuning,
                                float refractFovFactor, double timeSeconds);

// A float as a colour byte: 255 at or above 1, 0 at or below 0, else rounded.
uint32_t ColourByte(float value);
