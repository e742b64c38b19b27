#include "Engine/Effects/Material.h"

Material::Material()
{
    const D3DCOLORVALUE white{1.0f, 1.0f, 1.0f, 1.0f};
    m_DeviceMaterial.Diffuse = white;
    m_DeviceMaterial.Ambient = white;
}
