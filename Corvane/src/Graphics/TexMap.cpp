/*
 * Keeps the frames and coordinate animation of one texture map. A frame clock and rate pick the
 * current frame. A transform clock drives rotation, scroll and scale into a texture matrix for
 * two-component coordinates. Setters raise a changed flag that HasChanged reads and clears.
 * CombineWith pairs this map's frames with another map's by index and logs each pair that fails to
 * combine.
 */
#include "Engine/Graphics/TexMap.h"

#include "Engine/Graphics/TextureTexels.h"
#include "Engine/Utils/Log.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Holds rotation angle, centre u and v, scroll u and v, and scale u and v, in the order
// UpdateTransform fills m_State. The rest values mean nothing turned, centred or scrolled, at
// scale 1.
constexpr std::array<float, 7> kRestState{0, 0, 0, 0, 0, 1, 1};

float RandomPhase()
{
    // Scales rand() by 1000/32767, so a result from 0 to 32767 gives a phase from 0 to 1000.
    return static_cast<float>(rand()) / 32767.0f * 1000.0f;
}

// A null texture reports 0 levels. The description stays zeroed for null and for anything but a
// plain 2D texture, so such a size is logged as (0, 0).
void DescribeLevel0(IDirect3DBaseTexture9* texture, uint32_t& levels, D3DSURFACE_DESC& desc)
{
    levels = texture ? texture->GetLevelCount() : 0;
    desc = D3DSURFACE_DESC{};
    if (texture && texture->GetType() == D3DRTYPE_TEXTURE)
        static_cast<IDirect3DTexture9*>(texture)->GetLevelDesc(0, &desc);
}

void LogCombineFailure(const Map& map, IDirect3DBaseTexture9* texture, const Map& other, IDirect3DBaseTexture9* source)
{
    uint32_t levels = 0;
    uint32_t otherLevels = 0;
    D3DSURFACE_DESC desc;
    D3DSURFACE_DESC otherDesc;
    DescribeLevel0(texture, levels, desc);
    DescribeLevel0(source, otherLevels, otherDesc);
    std::string line = FormatTemp("Can't combine two textures: '%s' and '%s'. ", map.GetName().c_str(),
                                  other.GetName().c_str());
    if (levels != otherLevels)
        line += FormatTemp("There are have different mipmap levels: %u and %u. ", levels, otherLevels);
    if (desc.Width != otherDesc.Width || desc.Height != otherDesc.Height)
        line += FormatTemp("There are have different sizes: (%u, %u) and (%u, %u).", desc.Width, desc.Height,
                           otherDesc.Width, otherDesc.Height);
    LogPrint(GlobalLog, "%s\n", line.c_str());
}

IDirect3DTexture9* AsPlainTexture(IDirect3DBaseTexture9* texture)
{
    // Cube and volume textures give null here, so CombineWith passes null to CopyTextureColor for
    // them.
    return texture && texture->GetType() == D3DRTYPE_TEXTURE ? static_cast<IDirect3DTexture9*>(texture) : nullptr;
}
}  // namespace

TransformAnimation TransformAnimation::operator*(float factor) const
{
    TransformAnimation scaled = *this;
    scaled.fRotationSpeed *= factor;
    scaled.fScrollU *= factor;
    scaled.fScrollV *= factor;
    return scaled;
}

TransformParameters::TransformParameters()
{
    for (float& phase : Phases)
        phase = RandomPhase();
}

Map::Map()
{
    D3DXMatrixIdentity(&m_Transform);
}

Map::Map(const Map& other) : Map()
{
    *this = other;
}

Map& Map::operator=(const Map& other) = default;

void Map::UpdateTransform(float, float)
{
    if (m_Frames.empty() || !m_bAnimationOn)
        return;
    const float t = static_cast<float>(m_TransformClock.GetTime());
    const TransformAnimation& a = m_Animation;
    m_State = {t * a.fRotationSpeed, a.fCenterU, a.fCenterV, t * a.fScrollU, t * a.fScrollV, a.fScaleU, a.fScaleV};

    const float angle = t * a.fRotationSpeed;
    const float half = angle * 0.5f;
    const D3DXVECTOR3 scaling(m_fScaleU * a.fScaleU, m_fScaleV * a.fScaleV, 0.0f);
    const D3DXVECTOR3 centre(a.fCenterU, a.fCenterV, 0.0f);
    // The quaternion (0, 0, sin(angle/2), cos(angle/2)) turns by the angle about the z axis. For
    // example, a speed of 0.5 at t = 2 turns 1 radian around the animation's centre, after scaling
    // by the map's scale times the animation's scale.
    const D3DXQUATERNION rotation(0.0f, 0.0f, static_cast<float>(std::sin(half)), static_cast<float>(std::cos(half)));
    // The map's own offset is added to the scroll here. So SetTransformOffset and
    // SetTransformScale take effect only at an update with animation on.
    const D3DXVECTOR3 translation(m_fOffsetU + t * a.fScrollU, m_fOffsetV + t * a.fScrollV, 0.0f);
    D3DXMatrixTransformation(&m_Transform, nullptr, nullptr, &scaling, &centre, &rotation, &translation);
    // Two-component texture coordinates take their translation from the third row.
    m_Transform._31 = m_Transform._41;
    m_Transform._32 = m_Transform._42;
    m_bChanged = true;
}

int32_t Map::GetFrameIndex()
{
    if (m_iFixedFrame >= 0)
        return m_iFixedFrame;
    if (m_fFrameRate <= 0 || m_Frames.empty())
        return 0;
    const double value = static_cast<double>(m_fFrameRate) * m_FrameClock.GetTime() + m_fFrameOffset;
    // A frame count is below 2^32, so the truncated value wraps onto the frames as an unsigned
    // number: a clock running before 0 counts down from the top of the range.
    const uint32_t frame = static_cast<uint32_t>(static_cast<int32_t>(value));
    // With 8 frames, rate 10, 2.35 seconds and no offset, the value is 23.5, truncated to 23,
    // giving frame 7. A value of -1.5 truncates to -1, wraps to 4294967295, and also gives frame
    // 7.
    return static_cast<int32_t>(frame % static_cast<uint32_t>(m_Frames.size()));
}

void Map::SetFrameRate(float rate)
{
    m_FrameClock.SetTime(0.0f);
    m_fFrameOffset = 0;
    m_fFrameRate = rate;
}

void Map::SetFrameTime(float time)
{
    m_FrameClock.SetTime(-time);
}

void Map::SetTransformAnimation(const TransformAnimation& animation, float startTime)
{
    m_TransformClock.SetTime(startTime);
    m_bAnimationOn = true;
    m_Animation = animation;
    m_State = kRestState;
    D3DXMatrixIdentity(&m_Transform);
    m_bChanged = true;
}

void Map::SetTransformParameters(const TransformParameters& parameters)
{
    m_Parameters = parameters;
    m_bParametersSet = true;
}

void Map::AddTexture(IDirect3DBaseTexture9* texture)
{
    m_Frames.push_back(texture);
    m_bChanged = true;
}

DWORD Map::GetTransformFlags() const
{
    // D3DTTFF_COUNT2 matches the two-component matrix UpdateTransform builds. Without frames or
    // animation, the matrix is disabled.
    return m_Frames.empty() || !m_bAnimationOn ? D3DTTFF_DISABLE : D3DTTFF_COUNT2;
}

IDirect3DBaseTexture9* Map::GetTexture()
{
    const int32_t index = GetFrameIndex();
    // A fixed frame set past the end of the list gives null.
    if (index < 0 || static_cast<size_t>(index) >= m_Frames.size())
        return nullptr;
    return m_Frames[index];
}

void Map::SetAddressModes(DWORD u, DWORD v)
{
    m_uAddressU = u;
    m_uAddressV = v;
    m_bChanged = true;
}

void Map::SetTransformOffset(float u, float v)
{
    m_fOffsetU = u;
    m_fOffsetV = v;
}

void Map::SetTransformScale(float u, float v)
{
    m_fScaleU = u;
    m_fScaleV = v;
}

void Map::ChangeFrameRate(float rate)
{
    // Folds the frames already passed into the offset, so the frame goes on without a jump. At
    // rate 10 after 3 seconds the offset becomes 30, and the new rate counts on from 30.
    m_fFrameOffset = static_cast<float>(m_fFrameRate * m_FrameClock.GetTime() + m_fFrameOffset);
    m_FrameClock.SetTime(0.0f);
    m_fFrameRate = rate;
}

void Map::ClearTextures()
{
    m_Frames.clear();
    m_OwnTextures.clear();
    m_bChanged = true;
}

void Map::ResetTexCoordIndex()
{
    m_uTexCoordChannel = 0;
    m_bChanged = true;
}

bool Map::HasChanged()
{
    // A map that runs frames or holds a fixed frame reports a change on every call and leaves its
    // flag untouched. Other maps read the flag once and clear it.
    if ((m_fFrameRate > 0 || m_iFixedFrame >= 0) && !m_Frames.empty())
        return true;
    const bool changed = m_bChanged;
    m_bChanged = false;
    return changed;
}

void Map::CombineWith(Map* other)
{
    // Maps combine only when both have the same nonzero frame count. Otherwise nothing is done and
    // nothing is logged.
    if (!other || other->m_Frames.size() != m_Frames.size() || m_Frames.empty())
        return;
    for (size_t i = 0; i < m_Frames.size(); ++i)
        if (!CopyTextureColor(AsPlainTexture(m_Frames[i]), AsPlainTexture(other->m_Frames[i])))
            LogCombineFailure(*this, m_Frames[i], *other, other->m_Frames[i]);
}
