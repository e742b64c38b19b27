// Texture maps: one texture slot of a material. A map holds the textures of its animation frames,
// the frame rate, the texture-coordinate channel and address modes it samples with, and an animated
// texture transform. Materials fill their maps from the scene pack (LoadTextures, LoadWithSource)
// and, when they bind one for drawing, call UpdateTransform and read GetTexture, GetTexCoordIndex,
// GetTransform, GetTransformFlags and the address modes. Main thread only.
#pragma once

#include "Engine/Graphics/TextureLoading.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/LocalTimer.h"

#include <d3d9.h>
#include <d3dx9math.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class Camera;
class CSceneTextureCache;

namespace ScenePack
{
class TextureMap;
class TextureImage;
}  // namespace ScenePack

// Rotation (radians per second about the centre), scrolling (texture units per second) and scale.
struct TransformAnimation
{
    float fRotationSpeed = 0;
    float fCenterU = 0;
    float fCenterV = 0;
    float fScrollU = 0;
    float fScrollV = 0;
    float fScaleU = 1;
    float fScaleV = 1;

    // The speeds times the factor; centre and scale stay.
    TransformAnimation operator*(float factor) const;
};

// Kept and copied with the map for effects that animate textures themselves.
struct TransformParameters
{
    // Draws the six phases from the C library's random sequence.
    TransformParameters();

    std::array<float, 4> Values{};
    std::array<float, 6> Phases{};
    float fLast = 0;
};

// The scene pack's texture images by name.
using TextureImageMap = std::unordered_map<std::string, const ScenePack::TextureImage*>;
// Finds image bytes by name; false when there is no image of that name.
using TextureImageLookup = std::function<bool(const std::string& name, TextureData& data)>;

// The fields of a texture map message that loading reads.
struct TextureMapDesc
{
    std::vector<std::string> Names;
    // 0 keeps the image's size.
    uint32_t uWidth = 0;
    uint32_t uHeight = 0;
    uint32_t uAddressModes = 0;
    uint32_t uTexCoordChannel = 0;
};

class Map
{
public:
    using CTextureSizeModifier = ITextureSizeModifier;

    // Map kinds, as GetMapType reports them.
    enum : uint32_t
    {
        kDiffuse = 0,
        kEnvironment = 4,
        kAlpha = 5,
        kLight = 6,
        kDiffuseAlpha = 7,
        kProjection = 9,
        kSpecular = 10,
    };

    // Bits of the address word.
    enum : uint32_t
    {
        kAddressThresholdAlpha = 1,
        kAddressCombineWithDiffuse = 2,
    };

    Map();
    // A fresh map (with its own random phases) that then takes everything of the other.
    Map(const Map& other);
    // Copies every member, clocks included; the frame textures are shared without a reference.
    Map& operator=(const Map& other);
    virtual ~Map() = default;

    // Both arguments are unused; kept for the material's call.
    virtual void UpdateTransform(float, float);
    // Creates the texture of one image for the caller (the scene's cache) to keep.
    virtual ComRef<IDirect3DBaseTexture9> Load(IDirect3DDevice9* device, const TextureData& data,
                                               const TextureLoadDesc& desc) = 0;
    virtual uint32_t GetMapType() const = 0;
    virtual int32_t GetFrameIndex();
    // Restarts the animation at frame 0.
    virtual void SetFrameRate(float rate);
    virtual void SetFrameTime(float time);
    virtual void SetTransformAnimation(const TransformAnimation& animation, float startTime);
    virtual TransformAnimation GetTransformAnimation() const { return m_Animation; }
    virtual void SetTransformParameters(const TransformParameters& parameters);
    // No reference is taken.
    virtual void AddTexture(IDirect3DBaseTexture9* texture);
    virtual DWORD GetTexCoordIndex() const { return m_uTexCoordChannel; }
    virtual DWORD GetTransformFlags() const;
    virtual IDirect3DBaseTexture9* GetTexture();

    std::string GetName() const { return m_strName; }
    // The frame array, or null without frames.
    IDirect3DBaseTexture9* const* GetTextures() const { return m_Frames.empty() ? nullptr : m_Frames.data(); }
    size_t GetTextureCount() const { return m_Frames.size(); }
    const D3DXMATRIX* GetTransform() const { return &m_Transform; }
    DWORD GetAddressU() const { return m_uAddressU; }
    DWORD GetAddressV() const { return m_uAddressV; }
    void SetAddressModes(DWORD u, DWORD v);
    uint16_t GetAddressWord() const { return m_uAddressWord; }
    // Take effect at the next update.
    void SetTransformOffset(float u, float v);
    void SetTransformScale(float u, float v);
    // -1 returns to the animation.
    void SetFixedFrame(int32_t index) { m_iFixedFrame = index; }
    // Keeps the frame shown now and goes on from it at the new rate.
    void ChangeFrameRate(float rate);
    float GetFrameRate() const { return m_fFrameRate; }
    void ClearTextures();
    void ResetTexCoordIndex();
    // True while the frames animate; otherwise whether anything changed since the last call.
    bool HasChanged();
    // The animation evaluated at the last update: angle, centre u, v, scroll u, v, scale u, v.
    const std::array<float, 7>& GetTransformState() const { return m_State; }
    const TransformParameters& GetTransformParameters() const { return m_Parameters; }
    bool HasTransformParameters() const { return m_bParametersSet; }
    bool IsFreshLoad() const { return m_bFreshLoad; }

    // Puts the colour of the other map's frames into this map's frames, keeping their alpha.
    void CombineWith(Map* other);

    // Loads every texture the message names (from the scene's cache, the pack's images or the main
    // storage) and appends them to the frames.
    void LoadTextures(const ScenePack::TextureMap& message, const TextureImageMap& images, CSceneTextureCache* scene,
                      const std::string& prefix);
    void LoadTextures(const TextureMapDesc& desc, const TextureImageLookup& images, CSceneTextureCache* scene,
                      const std::string& prefix);
    // With a source map: loads under the source's name as prefix and gives new textures the
    // source's colour. Without one: LoadTextures with no prefix.
    void LoadWithSource(const ScenePack::TextureMap& message, const TextureImageMap& images,
                        CSceneTextureCache* scene, Map* source);
    void LoadWithSource(const TextureMapDesc& desc, const TextureImageLookup& images, CSceneTextureCache* scene,
                        Map* source);

    // The texture load settings (TextureLoading.h) under the map's names.
    static void SetTextureSizeModifier(CTextureSizeModifier* modifier) { ::SetTextureSizeModifier(modifier); }
    static CTextureSizeModifier* GetTextureSizeModifier() { return ::GetTextureSizeModifier(); }
    // Returns the previous filter.
    static DWORD SetTextureFilter(DWORD filter) { return SetTextureLoadFilter(filter); }
    static DWORD GetTextureFilter() { return GetTextureLoadFilter(); }

protected:
    // After the first name of an environment or specular map: takes a cube texture cached under
    // the map's name. True when loading is complete with it.
    virtual bool TakeCachedCubeTexture() { return false; }
    IDirect3DBaseTexture9* LoadOneTexture(const TextureMapDesc& desc, size_t index, const TextureImageLookup& images,
                                          CSceneTextureCache* scene, const std::string& prefix);

    std::string m_strName;
    uint16_t m_uTexCoordChannel = 0;
    std::vector<IDirect3DBaseTexture9*> m_Frames;
    // The textures loaded without a scene's cache to keep them: the map holds those itself.
    std::vector<ComRef<IDirect3DBaseTexture9>> m_OwnTextures;
    CLocalTimer m_FrameClock;
    float m_fFrameRate = 0;
    uint16_t m_uAddressWord = 0;
    DWORD m_uAddressU = D3DTADDRESS_WRAP;
    DWORD m_uAddressV = D3DTADDRESS_WRAP;
    CLocalTimer m_TransformClock;
    bool m_bAnimationOn = false;
    bool m_bParametersSet = false;
    TransformAnimation m_Animation;
    TransformParameters m_Parameters;
    std::array<float, 7> m_State{0, 0, 0, 0, 0, 1, 1};
    float m_fOffsetU = 0;
    float m_fOffsetV = 0;
    float m_fScaleU = 1;
    float m_fScaleV = 1;
    D3DXMATRIX m_Transform;
    bool m_bFreshLoad = false;
    bool m_bChanged = false;
    float m_fFrameOffset = 0;
    int32_t m_iFixedFrame = -1;
};

class DiffuseMap : public Map
{
public:
    DiffuseMap() = default;
    DiffuseMap(const DiffuseMap& other) = default;
    DiffuseMap& operator=(const DiffuseMap& other) = default;

    ComRef<IDirect3DBaseTexture9> Load(IDirect3DDevice9* device, const TextureData& data,
                                       const TextureLoadDesc& desc) override;
    uint32_t GetMapType() const override { return kDiffuse; }
    virtual void SetMixValue(uint8_t value) { m_uMixValue = value; }
    virtual uint8_t GetMixValue() const { return m_uMixValue; }

    static uint32_t MipLevels;

private:
    uint8_t m_uMixValue = 255;
};

// A diffuse texture that carries its own alpha; JPEG and BMP images get it from their colour.
class DiffuseAlphaMap : public DiffuseMap
{
public:
    ComRef<IDirect3DBaseTexture9> Load(IDirect3DDevice9* device, const TextureData& data,
                                       const TextureLoadDesc& desc) override;
    uint32_t GetMapType() const override { return kDiffuseAlpha; }

    static uint32_t MipLevels;
};

class ProjectionMap : public DiffuseMap
{
public:
    uint32_t GetMapType() const override { return kProjection; }

    // The camera of projection texture transforms; not owned, null until set.
    static void SetCamera(const Camera* camera);
    static const Camera* GetCamera();
};

class AlphaMap : public Map
{
public:
    ComRef<IDirect3DBaseTexture9> Load(IDirect3DDevice9* device, const TextureData& data,
                                       const TextureLoadDesc& desc) override;
    uint32_t GetMapType() const override { return m_uMapType; }

    static uint32_t MipLevels;

private:
    uint32_t m_uMapType = kAlpha;
};

class LightMap : public Map
{
public:
    ComRef<IDirect3DBaseTexture9> Load(IDirect3DDevice9* device, const TextureData& data,
                                       const TextureLoadDesc& desc) override;
    uint32_t GetMapType() const override { return kLight; }

    static uint32_t MipLevels;
};

// A reflection map: a cube texture (from one DDS file or six face images) sampled with the
// camera-space reflection vector, or without one a sphere-like 2-D texture on camera-space normals.
class EnvironmentMap : public Map
{
public:
    EnvironmentMap() = default;
    // Shares the other's cube texture with a reference of its own; the copy is not complete.
    EnvironmentMap(const EnvironmentMap& other);
    EnvironmentMap& operator=(const EnvironmentMap& other);

    void UpdateTransform(float, float) override;
    ComRef<IDirect3DBaseTexture9> Load(IDirect3DDevice9* device, const TextureData& data,
                                       const TextureLoadDesc& desc) override;
    uint32_t GetMapType() const override { return kEnvironment; }
    DWORD GetTexCoordIndex() const override;
    DWORD GetTransformFlags() const override;
    IDirect3DBaseTexture9* GetTexture() override;

    // Takes a reference to the new cube texture and gives up the one held before; complete.
    void SetCubeTexture(IDirect3DCubeTexture9* cube);
    IDirect3DCubeTexture9* GetCubeTexture() const { return m_pCubeTexture.Get(); }
    bool IsComplete() const { return m_bComplete; }

    // The camera whose view turns reflections into world directions; not owned, null until set.
    static void SetCamera(const Camera* camera);
    static const Camera* GetCamera();

protected:
    bool TakeCachedCubeTexture() override;

private:
    ComRef<IDirect3DBaseTexture9> LoadCubeFile(const TextureData& data);
    ComRef<IDirect3DBaseTexture9> LoadCubeFace(IDirect3DDevice9* device, const TextureData& data,
                                               const TextureLoadDesc& desc);
    bool CreateFaceCube(const TextureLoadDesc& desc, D3DFORMAT format);
    void FillCubeFace(uint32_t face, const TextureData& data);

    ComRef<IDirect3DCubeTexture9> m_pCubeTexture;
    bool m_bComplete = false;
};

// The view matrix of the camera's last view update, from the source the camera room registered
// (CameraViewSource.h): this unit knows cameras only by name.
const D3DXMATRIX& GetCameraViewMatrix(const Camera& camera);

// The cube textures of environment maps by map name. The cache (a singleton) holds a reference to
// each, so an entry stays valid after its map is gone; ClearCubeTextureCache (or ResetSingletons)
// gives them all back.
IDirect3DCubeTexture9* FindCachedCubeTexture(const std::string& name);
void SetCachedCubeTexture(const std::string& name, IDirect3DCubeTexture9* cube);
void ClearCubeTextureCache();
