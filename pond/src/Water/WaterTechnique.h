// The water material's technique choice and the values its effect variables take from the tuning
// tree. The values are read into a settings record at set-up (for every technique of the water
// effect) and again when the panel edits one of their keys; the water pass writes the record into
// the material's technique every frame, so that an edit and the texture drift show at once.
//   SWaterEffectTuning values;
//   ReadWaterEffectTuning(technique, tuning, values);       // at set-up, each technique
//   ReadWaterEffectEdit(path, tuning, values);              // on a panel edit
//   ChooseWaterTechnique(*material, waterQuality, bothCubeMaps);
//   WriteWaterEffectParameters(material->GetTechnique(), values, fovFactor, timeSeconds);
#pragma once

#include <cstdint>
#include <string>

class Material;
class Technique;
class TuningControl;

// The pond's water effect, which the water material names and the refraction lookup is given.
extern const char kWaterEffectName[];

// The water effect's tuning values, each named after its key.
struct SWaterEffectTuning
{
    float bumpReflectIntensity = 0;
    float bumpRefractIntensity = 0;
    float bumpRefractIntensityPS14Factor = 0;
    float refractPerVertexBottomDepth = 0;
    float refractPerVertexExpansionFactor = 0;
    float refractPerVertexDisplFactor = 0;
    float noBumpLightPosX = 0;
    float noBumpLightPosY = 0;
    float noBumpLightPosZ = 0;
    float noBumpLightColorR = 0;
    float noBumpLightColorG = 0;
    float noBumpLightColorB = 0;
    float bumpTexCoordDisplSpeedX = 0;
    float bumpTexCoordDisplSpeedY = 0;
    float bumpTexCoordTileX = 0;
    float bumpTexCoordTileY = 0;
    float iceRefractColorFactor = 0;
    float iceDiffuseColorFactor = 0;
};

// The technique the water keeps after the material's effect update: the first surviving one with
// the quality and both cube maps, "NoBump" without the quality, "NoCubeTex" without a cube map;
// "Wrecking" is never left. A material without a technique stays as it is.
void ChooseWaterTechnique(Material& material, bool waterQuality, bool bothCubeMaps);

// Reads the two intensities always (so also without a technique) and every other key only when the
// technique has the variable it feeds: a key read for the first time is created in the tree, and a
// saved control file lists it.
void ReadWaterEffectTuning(const Technique* technique, TuningControl& tuning, SWaterEffectTuning& values);
// A panel edit of one of the keys above, read into its value; false for any other path.
bool ReadWaterEffectEdit(const std::string& path, TuningControl& tuning, SWaterEffectTuning& values);

// Only the variables the technique's passes read are written. Null technique: nothing.
void WriteWaterEffectParameters(Technique* technique, const SWaterEffectTuning& values, float refractFovFactor,
                                double timeSeconds);

// A float as a colour byte: 255 at or above 1, 0 at or below 0, else rounded.
uint32_t ColourByte(float value);
