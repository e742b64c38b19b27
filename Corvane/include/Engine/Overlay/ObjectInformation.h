// What a scene object tells the object information panel about itself, so that the panel can pick
// it under a screen point, highlight it, hide it and describe it. An object registers with the panel
// when it is made (a copy too) and unregisters when it goes: nobody registers by hand. Every
// geometry object of the scene is one.
#pragma once

#include <windows.h>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

class CObjectInformation
{
public:
    // The texture map slots of a material, in the order the panel lists them.
    enum EMapSlot : uint32_t
    {
        kDiffuse,
        kDiffuse2,
        kDiffuse3,
        kBump,
        kEnvironment,
        kAlpha,
        kLight,
        kDiffuseAlpha,
        kEnvAlpha,
        kProjection,
        kSpecular,
        kMapSlotCount
    };

    struct SMaterialInformation
    {
        std::string name;
        std::string effectName;
        // Bit n set when slot n (EMapSlot) holds a map.
        uint32_t filledMapSlots = 0;
        float ambient[4] = {};
        float diffuse[4] = {};
        float specular[4] = {};
        // Null, or a null value, when the material has no metadata; borrowed for the description.
        const nlohmann::json* metadata = nullptr;
        // A pass of the material's chosen technique binds a tangent stream.
        bool needsTangentStream = false;
    };

    struct SMeshInformation
    {
        uint32_t faceCount = 0;
        uint32_t vertexCount = 0;
        DWORD fvf = 0;
        // The mesh carries bone data (a second stream of blend indices).
        bool skinned = false;
        std::optional<SMaterialInformation> material;
    };

    CObjectInformation();
    CObjectInformation(const CObjectInformation& other);
    CObjectInformation& operator=(const CObjectInformation& other);
    virtual ~CObjectInformation();

    virtual const std::string& GetName() const = 0;
    // Totals over the object's meshes.
    virtual uint32_t GetVertexCount() const = 0;
    virtual uint32_t GetFaceCount() const = 0;
    // Three floats x, y, z in world units.
    virtual const float* GetWorldPosition() const = 0;
    // True when a ray from the current camera through the pixel hits the object, with the distance.
    virtual bool HitTest(int32_t x, int32_t y, float& distance) = 0;
    virtual bool IsVisible() const = 0;

    // The object's debug drawings: bits 0 to 5 switch them on.
    virtual uint32_t GetDebugDisplayFlags() const = 0;
    virtual void SetDebugDisplayFlags(uint32_t flags) = 0;
    // Recursive: every geometry descendant follows.
    virtual void SetVisible(bool visible, bool recursive) = 0;
    // Milliseconds; 0 while the object's animation does not play.
    virtual float GetAnimationTime() = 0;
    // The parent's name as the object keeps it; null without a parent.
    virtual const std::string* GetParentName() const = 0;
    virtual uint32_t GetMeshCount() const = 0;
    virtual SMeshInformation GetMeshInformation(uint32_t index) const = 0;

    // Only enabled objects are hit-tested; objects start enabled.
    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }

private:
    bool m_bEnabled = true;
};
