// Materials made from the scene pack's material messages.
#include "Engine/Effects/Material.h"

#include "ScenePackTextures.h"

#include "Scene.pb.h"

namespace
{
D3DCOLORVALUE ToColor(const ScenePack::Color& color)
{
    return {color.r(), color.g(), color.b(), color.a()};
}

// Copies the message's name, colours, power and metadata into a MaterialDesc. An absent alpha
// reference becomes 0 and an absent two-sided flag becomes false. Each texture map is stored in
// message order under its type name, with DescribeTextureMap's result.
MaterialDesc DescribeMaterial(const ScenePack::Material& message)
{
    MaterialDesc desc;
    desc.strName = message.name();
    desc.Colors.Ambient = ToColor(message.ambient());
    desc.Colors.Diffuse = ToColor(message.diffuse());
    desc.Colors.Specular = ToColor(message.specular());
    desc.Colors.Emissive = ToColor(message.emissive());
    desc.Colors.Power = message.power();
    desc.bHasMetadata = message.has_metadata();
    desc.strMetadata = message.metadata();
    desc.iAlphaRef = message.has_alpharef() ? message.alpharef() : 0;
    desc.bTwoSided = message.has_twosided() && message.twosided();
    for (const ScenePack::TextureMap& map : message.texturemap())
        desc.Maps.push_back({map.typename_(), DescribeTextureMap(map)});
    return desc;
}
}  // namespace

// Delegates to the constructor that takes a finished MaterialDesc.
Material::Material(const ScenePack::Material& message, const TextureImageMap& images, CSceneTextureCache* scene)
    : Material(DescribeMaterial(message), LookUpTextureImages(images), scene)
{
}
