#include "Engine/Graphics/TexMap.h"

#include "Engine/Graphics/SceneTextureCache.h"
#include "Engine/Graphics/TextureFormat.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Log.h"

#include <cctype>
#include <initializer_list>
#include <memory>

namespace
{
Map::CTextureSizeModifier* g_pTextureSizeModifier = nullptr;
DWORD g_uTextureFilter = D3DX_FILTER_TRIANGLE;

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
    return !IsOneOf(GetExtension(name), {".png", ".tga", ".dds"});
}

// A file of the main storage, open while its data are in use.
class CStorageImage
{
public:
    explicit CStorageImage(const std::string& name)
    {
        m_pStorage = Storage::GetMainStorage();
        m_pFile = m_pStorage->Open(name.c_str());
        if (!m_pFile)
            return;
        const int size = m_pFile->GetSize();
        m_Data.pData = size > 0 ? m_pFile->GetData(size) : nullptr;
        m_Data.uSize = m_Data.pData ? static_cast<uint32_t>(size) : 0;
    }
    CStorageImage(const CStorageImage&) = delete;
    CStorageImage& operator=(const CStorageImage&) = delete;
    ~CStorageImage()
    {
        if (!m_pFile)
            return;
        m_pFile->ReleaseData();
        m_pStorage->Close(m_pFile);
    }

    bool IsOpen() const { return m_pFile != nullptr; }
    const TextureData& GetData() const { return m_Data; }

private:
    Storage::IStorage* m_pStorage = nullptr;
    Storage::IStorageFile* m_pFile = nullptr;
    TextureData m_Data;
};
}  // namespace

uint32_t DiffuseMap::MipLevels = 1;
uint32_t DiffuseAlphaMap::MipLevels = 1;
uint32_t AlphaMap::MipLevels = 1;
uint32_t LightMap::MipLevels = 1;

void Map::SetTextureSizeModifier(CTextureSizeModifier* modifier)
{
    g_pTextureSizeModifier = modifier;
}

Map::CTextureSizeModifier* Map::GetTextureSizeModifier()
{
    return g_pTextureSizeModifier;
}

DWORD Map::SetTextureFilter(DWORD filter)
{
    const DWORD previous = g_uTextureFilter;
    g_uTextureFilter = filter;
    return previous;
}

DWORD Map::GetTextureFilter()
{
    return g_uTextureFilter;
}

void Map::LoadTextures(const TextureMapDesc& desc, const TextureImageLookup& images, CSceneTextureCache* scene,
                       const std::string& prefix)
{
    m_bChanged = true;
    m_strName = desc.Names.empty() ? std::string("Unloaded") : prefix + desc.Names.front();
    m_uAddressWord = static_cast<uint16_t>(desc.uAddressModes);
    m_uAddressU = ((desc.uAddressModes >> 2) & 3) + 1;
    m_uAddressV = ((desc.uAddressModes >> 4) & 3) + 1;
    m_uTexCoordChannel = static_cast<uint16_t>(desc.uTexCoordChannel);

    for (size_t i = 0; i < desc.Names.size(); ++i)
    {
        IDirect3DBaseTexture9* texture = LoadOneTexture(desc, i, images, scene, prefix);
        if (texture)
            m_Frames.push_back(texture);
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
    if (g_pTextureSizeModifier)
        g_pTextureSizeModifier->ModifyTextureSize(name, width, height);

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
    std::unique_ptr<CStorageImage> file;
    if (!inPack)
    {
        file = std::make_unique<CStorageImage>(name);
        if (file->IsOpen())
            data = file->GetData();
        else
            LogPrint(GlobalLog, "FAILED to find and load texture: %s\n", name.c_str());
    }

    IDirect3DBaseTexture9* texture = nullptr;
    if (data.pData && data.uSize > 0)
    {
        texture = Load(scene ? scene->GetDevice() : nullptr, data, load);
        if (texture && scene)
            scene->AddTexture(fullName, kind, texture);
    }
    m_bFreshLoad = true;
    return texture;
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
    if (m_bFreshLoad)
        CombineWith(source);
}

IDirect3DBaseTexture9* DiffuseMap::Load(IDirect3DDevice9* device, const TextureData& data,
                                        const TextureLoadDesc& desc)
{
    const std::string extension = GetExtension(desc.strName);
    D3DFORMAT format = D3DFMT_UNKNOWN;
    if (IsOneOf(extension, {".png", ".tga"}))
        format = SelectAlphaTextureFormat(device);
    else if (extension != ".dds")
        format = SelectOpaqueTextureFormat(device);
    return LoadTextureFromMemory(data, desc, MipLevels, format);
}

IDirect3DBaseTexture9* DiffuseAlphaMap::Load(IDirect3DDevice9* device, const TextureData& data,
                                             const TextureLoadDesc& desc)
{
    const D3DFORMAT format =
        EndsWithDdsIgnoringCase(desc.strName) ? D3DFMT_UNKNOWN : SelectDiffuseAlphaTextureFormat(device);
    IDirect3DTexture9* texture = LoadTextureFromMemory(data, desc, MipLevels, format);
    if (texture && NeedsAlphaFromColor(desc.strName))
        MakeAlphaFromColor(texture, (m_uAddressWord & kAddressThresholdAlpha) != 0);
    return texture;
}

IDirect3DBaseTexture9* AlphaMap::Load(IDirect3DDevice9* device, const TextureData& data, const TextureLoadDesc& desc)
{
    const D3DFORMAT format = EndsWithDdsIgnoringCase(desc.strName) ? D3DFMT_UNKNOWN : SelectAlphaTextureFormat(device);
    IDirect3DTexture9* texture = LoadTextureFromMemory(data, desc, MipLevels, format);
    if (texture && NeedsAlphaFromColor(desc.strName))
        MakeAlphaFromColor(texture, false);
    return texture;
}

IDirect3DBaseTexture9* LightMap::Load(IDirect3DDevice9* device, const TextureData& data, const TextureLoadDesc& desc)
{
    const D3DFORMAT format =
        GetExtension(desc.strName) == ".dds" ? D3DFMT_UNKNOWN : SelectLightMapTextureFormat(device);
    return LoadTextureFromMemory(data, desc, MipLevels, format);
}
