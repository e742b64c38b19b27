/*
 * Loads the frames of a texture map by name. Each name is looked for in the scene cache first,
 * then through the image lookup, then in main storage. The map kind's own Load turns the bytes
 * into a texture, choosing a format from the name's extension. A new texture goes into the scene
 * cache when there is one, otherwise into the map's own list. LoadWithSource prefixes cache names
 * with a source map's name and combines with the source only after a fresh load.
 */
#include "Engine/Graphics/TexMap.h"

#include "Engine/Graphics/SceneTextureCache.h"
#include "Engine/Graphics/TextureFormat.h"
#include "Engine/Storage/OpenFile.h"
#include "Engine/Utils/Log.h"

#include <cctype>
#include <initializer_list>
#include <memory>

namespace
{
// From the last "." to the end; empty for a name without one.
std::string GetExtension(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool IsOneOf(const std::string& extension, std::initializer_list<const char*> candidates)
{
    for (const char* candidate : candidates)
        if (extension == candidate)
            return true;
    return false;
}

// This check ignores case, unlike the GetExtension checks. So "Rock.DDS" keeps D3DFMT_UNKNOWN in
// AlphaMap and DiffuseAlphaMap, while DiffuseMap and LightMap choose a format for it.
bool EndsWithDdsIgnoringCase(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string ending = name.substr(name.size() - 4);
    for (char& c : ending)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ending == ".dds";
}

// Images that carry no alpha of their own.
bool NeedsAlphaFromColor(const std::string& name)
{
    // The match is case-sensitive, so "Leaf.PNG" still has its alpha made from colour.
    return !IsOneOf(GetExtension(name), {".png", ".tga", ".dds"});
}

// A file of the main storage seen whole as one block (no copy where the storage holds it in memory),
// open while its data are in use.
class CStorageImage
{
public:
    // A size of 0 or less, or data the file does not give, leaves a null block of size 0, which
    // LoadOneTexture treats as nothing to load.
    explicit CStorageImage(const std::string& name) : m_File(Storage::OpenFromMainStorage(name.c_str()))
    {
        if (!m_File)
            return;
        const int size = m_File->GetSize();
        m_Data.pData = size > 0 ? m_File->GetData(size) : nullptr;
        m_Data.uSize = m_Data.pData ? static_cast<uint32_t>(size) : 0;
    }
    ~CStorageImage()
    {
        if (m_File)
            m_File->ReleaseData();
    }

    bool IsOpen() const { return static_cast<bool>(m_File); }
    const TextureData& GetData() const { return m_Data; }

private:
    Storage::COpenFile m_File;
    TextureData m_Data;
};
}  // namespace

// One mip level count per map kind, shared by every map of that kind and read by its Load.
uint32_t DiffuseMap::MipLevels = 1;
uint32_t DiffuseAlphaMap::MipLevels = 1;
uint32_t AlphaMap::MipLevels = 1;
uint32_t LightMap::MipLevels = 1;

void Map::LoadTextures(const TextureMapDesc& desc, const TextureImageLookup& images, CSceneTextureCache* scene,
                       const std::string& prefix)
{
    m_bChanged = true;
    // Only the first name, with the prefix, names the map. With no names the map is called
    // "Unloaded" and no frame is loaded.
    m_strName = desc.Names.empty() ? std::string("Unloaded") : prefix + desc.Names.front();
    m_uAddressWord = static_cast<uint16_t>(desc.uAddressModes);
    // Bits 2-3 give U and bits 4-5 give V, each moved from 0-3 into the 1-4 range of
    // D3DTEXTUREADDRESS. For example, modes 0x24 give U = 1 + 1 = 2 and V = 2 + 1 = 3.
    m_uAddressU = ((desc.uAddressModes >> 2) & 3) + 1;
    m_uAddressV = ((desc.uAddressModes >> 4) & 3) + 1;
    m_uTexCoordChannel = static_cast<uint16_t>(desc.uTexCoordChannel);

    for (size_t i = 0; i < desc.Names.size(); ++i)
    {
        IDirect3DBaseTexture9* const texture = LoadOneTexture(desc, i, images, scene, prefix);
        // A name that fails to load leaves no gap, so frame indices count only the textures that
        // loaded.
        if (texture)
            m_Frames.push_back(texture);
        // When TakeCachedCubeTexture reports true after the first name, the remaining names are
        // not loaded.
        if (i == 0 && TakeCachedCubeTexture())
            return;
    }
}

IDirect3DBaseTexture9* Map::LoadOneTexture(const TextureMapDesc& desc, size_t index, const TextureImageLookup& images,
                                           CSceneTextureCache* scene, const std::string& prefix)
{
    const std::string& name = desc.Names[index];
    const std::string fullName = prefix + name;
    const uint32_t kind = GetMapType();
    uint32_t width = desc.uWidth;
    uint32_t height = desc.uHeight;
    if (ITextureSizeModifier* const modifier = GetTextureSizeModifier())
        modifier->ModifyTextureSize(name, width, height);

    // A scene-cache hit under the prefixed name and the map kind is used as it is and marks the
    // load as not fresh.
    if (scene)
        if (IDirect3DBaseTexture9* cached = scene->FindTexture(fullName, kind))
        {
            m_bFreshLoad = false;
            return cached;
        }

    TextureLoadDesc load;
    load.uWidth = width;
    load.uHeight = height;
    load.strName = name;
    load.iCount = static_cast<int32_t>(desc.Names.size());
    load.iIndex = static_cast<int32_t>(index);
    load.iMipSkip = ComputeMipSkip(desc.uWidth, width);

    TextureData data;
    const bool inPack = images && images(name, data);
    // The storage image lives outside the branch because data points into its block, which must
    // stay open until Load below has read it.
    std::unique_ptr<CStorageImage> file;
    if (!inPack)
    {
        file = std::make_unique<CStorageImage>(name);
        if (file->IsOpen())
            data = file->GetData();
        else
            LogPrint(GlobalLog, "FAILED to find and load texture: %s\n", name.c_str());
    }

    // Each call sets this flag, so after LoadTextures it reflects the last name tried, even one
    // that found no data.
    m_bFreshLoad = true;
    if (!data.pData || data.uSize == 0)
        return nullptr;
    ComRef<IDirect3DBaseTexture9> texture = Load(scene ? scene->GetDevice() : nullptr, data, load);
    IDirect3DBaseTexture9* const frame = texture.Get();
    if (!frame)
        return nullptr;
    // The frame pointer is taken before the move. The texture is then held by the scene cache when
    // there is one, otherwise by m_OwnTextures.
    if (scene)
        scene->AddTexture(fullName, kind, std::move(texture));
    else
        m_OwnTextures.push_back(std::move(texture));
    return frame;
}

void Map::LoadWithSource(const TextureMapDesc& desc, const TextureImageLookup& images, CSceneTextureCache* scene,
                         Map* source)
{
    if (!source)
    {
        LoadTextures(desc, images, scene, std::string());
        return;
    }
    LoadTextures(desc, images, scene, source->GetName());
    // Only freshly loaded textures are combined with the source. Textures found in the scene cache
    // are used as they are.
    if (m_bFreshLoad)
        CombineWith(source);
}

ComRef<IDirect3DBaseTexture9> DiffuseMap::Load(IDirect3DDevice9* device, const TextureData& data,
                                               const TextureLoadDesc& desc)
{
    const std::string extension = GetExtension(desc.strName);
    D3DFORMAT format = D3DFMT_UNKNOWN;
    // .png and .tga take an alpha format and .dds passes D3DFMT_UNKNOWN. Every other extension,
    // including a name without one, takes an opaque format.
    if (IsOneOf(extension, {".png", ".tga"}))
        format = SelectAlphaTextureFormat(device);
    else if (extension != ".dds")
        format = SelectOpaqueTextureFormat(device);
    return LoadTextureFromMemory(data, desc, MipLevels, format);
}

ComRef<IDirect3DBaseTexture9> DiffuseAlphaMap::Load(IDirect3DDevice9* device, const TextureData& data,
                                                    const TextureLoadDesc& desc)
{
    const D3DFORMAT format =
        EndsWithDdsIgnoringCase(desc.strName) ? D3DFMT_UNKNOWN : SelectDiffuseAlphaTextureFormat(device);
    ComRef<IDirect3DTexture9> texture = LoadTextureFromMemory(data, desc, MipLevels, format);
    // Images without alpha of their own get it from colour, thresholded when the map's address
    // word carries kAddressThresholdAlpha.
    if (texture && NeedsAlphaFromColor(desc.strName))
        MakeAlphaFromColor(texture.Get(), (m_uAddressWord & kAddressThresholdAlpha) != 0);
    return texture;
}

ComRef<IDirect3DBaseTexture9> AlphaMap::Load(IDirect3DDevice9* device, const TextureData& data,
                                             const TextureLoadDesc& desc)
{
    const D3DFORMAT format = EndsWithDdsIgnoringCase(desc.strName) ? D3DFMT_UNKNOWN : SelectAlphaTextureFormat(device);
    ComRef<IDirect3DTexture9> texture = LoadTextureFromMemory(data, desc, MipLevels, format);
    if (texture && NeedsAlphaFromColor(desc.strName))
        MakeAlphaFromColor(texture.Get(), false);
    return texture;
}

ComRef<IDirect3DBaseTexture9> LightMap::Load(IDirect3DDevice9* device, const TextureData& data,
                                             const TextureLoadDesc& desc)
{
    // This comparison is exact, so only a lower-case ".dds" passes D3DFMT_UNKNOWN. Other names
    // take the light-map format.
    const D3DFORMAT format =
        GetExtension(desc.strName) == ".dds" ? D3DFMT_UNKNOWN : SelectLightMapTextureFormat(device);
    return LoadTextureFromMemory(data, desc, MipLevels, format);
}
