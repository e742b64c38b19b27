// Texture maps filled from the scene pack's texture map messages and texture images.
#include "ScenePackTextures.h"

#include "Scene.pb.h"

#include <algorithm>

namespace
{
// Negative sizes from the message become 0.
uint32_t NonNegative(int32_t value)
{
    return static_cast<uint32_t>(std::max(value, 0));
}
}  // namespace

TextureMapDesc DescribeTextureMap(const ScenePack::TextureMap& message)
{
    TextureMapDesc desc;
    // The texture names keep the message's order.
    desc.Names.assign(message.texture().begin(), message.texture().end());
    desc.uWidth = NonNegative(message.width());
    desc.uHeight = NonNegative(message.height());
    desc.uAddressModes = static_cast<uint32_t>(message.addressmodes());
    desc.uTexCoordChannel = static_cast<uint32_t>(message.texcoordchannel());
    return desc;
}

TextureImageLookup LookUpTextureImages(const TextureImageMap& images)
{
    // The returned lookup holds images by reference, and the filled data points into an image
    // message's bytes. Both must outlive every use of the lookup and of the data it fills.
    return [&images](const std::string& name, TextureData& data) {
        const auto found = images.find(name);
        // An unknown name or a null image entry reports failure and leaves data as it was.
        if (found == images.end() || !found->second)
            return false;
        const std::string& bytes = found->second->data();
        data.pData = bytes.data();
        data.uSize = static_cast<uint32_t>(bytes.size());
        return true;
    };
}

void Map::LoadTextures(const ScenePack::TextureMap& message, const TextureImageMap& images, CSceneTextureCache* scene,
                       const std::string& prefix)
{
    // Both overloads turn the message into a description and a lookup, then pass those to the
    // overload that takes them.
    LoadTextures(DescribeTextureMap(message), LookUpTextureImages(images), scene, prefix);
}

void Map::LoadWithSource(const ScenePack::TextureMap& message, const TextureImageMap& images,
                         CSceneTextureCache* scene, Map* source)
{
    LoadWithSource(DescribeTextureMap(message), LookUpTextureImages(images), scene, source);
}
