/*
 * Reads and rewrites texels of lockable Direct3D 9 surfaces and textures whose format has a
 * TexelLayout. It does this through loops instantiated once per layout and picked at run time by
 * the surface format. Each surface operation gets the description, finds the loop set (logging
 * unsupported formats), locks the whole surface, runs the loop and unlocks. The texture writes and
 * the alpha pass apply this to every level through ForEachLevel, which goes on past failures and
 * returns the first. Image and generator writes set alpha to the mean of the colour channels,
 * while copies decode each source texel and re-encode it in the destination format over the
 * overlapping area, refusing DXT sources.
 */
#include "Engine/Graphics/TextureTexels.h"

#include "Engine/Graphics/FormatNames.h"
#include "Engine/Graphics/TexelColor.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Log.h"
#include "Graphics/TexelLayout.h"

#include <algorithm>

namespace
{
// Multiplying by it averages three channels: red 0.3, green 0.6 and blue 0.9 give an alpha of
// about 0.6.
constexpr float kThird = 0.33333334f;

// pitch is the byte step between rows, which can exceed width times texel size.
struct LockedTexels
{
    uint8_t* bits;
    uint32_t pitch;
    uint32_t width;
    uint32_t height;
};

template <const TexelLayout& L>
uint8_t* TexelAt(const LockedTexels& t, uint32_t x, uint32_t y)
{
    return t.bits + size_t(y) * t.pitch + size_t(x) * L.bytes;
}

template <const TexelLayout& L>
void WriteColourWithMeanAlpha(uint8_t* texel, const D3DXVECTOR3& c)
{
    // Alpha is always the mean of the three colour channels, whatever colour the caller gave.
    const float rgba[4] = {c.x, c.y, c.z, (c.x + c.y + c.z) * kThird};
    EncodeTexel(L, texel, rgba, kTexelAllChannels);
}

// One loop per operation and layout; x runs over the width (outer), y over the height (inner).
template <const TexelLayout& L>
struct TexelLoops
{
    // The image is indexed [x][y], column first; WriteImage below checks that it covers the
    // surface before this runs.
    static void WriteImage(const LockedTexels& t, const TexelImage& image)
    {
        for (uint32_t x = 0; x < t.width; ++x)
            for (uint32_t y = 0; y < t.height; ++y)
                WriteColourWithMeanAlpha<L>(TexelAt<L>(t, x, y), image[x][y]);
    }

    static void Generate(const LockedTexels& t, const TexelGenerator& generator, uint32_t level)
    {
        // Not reset between texels: each call receives the colour the previous texel left, and
        // black at the start of each level.
        D3DXVECTOR3 colour(0.0f, 0.0f, 0.0f);
        for (uint32_t x = 0; x < t.width; ++x)
            for (uint32_t y = 0; y < t.height; ++y)
            {
                generator(colour, level, x, y);
                WriteColourWithMeanAlpha<L>(TexelAt<L>(t, x, y), colour);
            }
    }

    static void Fill(const LockedTexels& t, const D3DXCOLOR& c)
    {
        // Unlike the other writes, alpha comes from the given colour, not from the mean.
        const float rgba[4] = {c.r, c.g, c.b, c.a};
        for (uint32_t x = 0; x < t.width; ++x)
            for (uint32_t y = 0; y < t.height; ++y)
                EncodeTexel(L, TexelAt<L>(t, x, y), rgba, kTexelAllChannels);
    }

    static void AlphaFromColour(const LockedTexels& t)
    {
        for (uint32_t x = 0; x < t.width; ++x)
            for (uint32_t y = 0; y < t.height; ++y)
            {
                uint8_t* texel = TexelAt<L>(t, x, y);
                float rgba[4];
                DecodeTexel(L, texel, rgba);
                rgba[3] = (rgba[0] + rgba[1] + rgba[2]) * kThird;
                // Encoded with the alpha mask only, from the colour as read back.
                EncodeTexel(L, texel, rgba, kTexelAlpha);
            }
    }
};

// The loops written for one texel layout.
struct TexelLoopSet
{
    // Matched by address in FindLoopSet, so it must point at the same object that FindTexelLayout
    // returns.
    const TexelLayout* layout;
    void (*writeImage)(const LockedTexels&, const TexelImage&);
    void (*generate)(const LockedTexels&, const TexelGenerator&, uint32_t);
    void (*fill)(const LockedTexels&, const D3DXCOLOR&);
    void (*alphaFromColour)(const LockedTexels&);
    // True when the layout's fourth channel has bits; SetSurfaceAlphaFromColor skips surfaces
    // without it.
    bool hasAlpha;
};

template <const TexelLayout& L>
constexpr TexelLoopSet MakeLoopSet()
{
    return {&L, &TexelLoops<L>::WriteImage, &TexelLoops<L>::Generate, &TexelLoops<L>::Fill,
            &TexelLoops<L>::AlphaFromColour, L.channel[3].bits != 0};
}

// One set for every layout the format table gives the texel code.
const TexelLoopSet kLoopSets[] = {
    MakeLoopSet<kLayoutR8G8B8>(),   MakeLoopSet<kLayoutA8R8G8B8>(), MakeLoopSet<kLayoutR5G6B5>(),
    MakeLoopSet<kLayoutA1R5G5B5>(), MakeLoopSet<kLayoutA4R4G4B4>(), MakeLoopSet<kLayoutA8R3G3B2>(),
    MakeLoopSet<kLayoutV8U8>(),     MakeLoopSet<kLayoutL6V5U5>(),
};

const TexelLoopSet* FindLoopSet(D3DFORMAT format)
{
    const TexelLayout* const layout = FindTexelLayout(format);
    for (const TexelLoopSet& set : kLoopSets)
        if (layout && set.layout == layout)
            return &set;
    return nullptr;
}

bool IsDxtFormat(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

const TexelLoopSet* FindLoopSetOrLog(D3DFORMAT format)
{
    const TexelLoopSet* set = FindLoopSet(format);
    if (!set)
        LogPrint(GlobalLog, "Texel processing: format %s (%u) is not supported\n", GetFormatName(format),
                 unsigned(format));
    return set;
}

bool ImageCovers(const TexelImage& image, uint32_t width, uint32_t height)
{
    // Columns and rows beyond the surface are ignored; fewer than the surface fail.
    if (image.size() < width)
        return false;
    for (uint32_t x = 0; x < width; ++x)
        if (image[x].size() < height)
            return false;
    return true;
}

// Locks the whole surface, runs the loop on it and unlocks; the lock's result is returned.
template <typename Loop>
HRESULT WithLockedSurface(IDirect3DSurface9* surface, const D3DSURFACE_DESC& desc, DWORD flags, Loop&& loop)
{
    D3DLOCKED_RECT locked;
    const HRESULT hr = surface->LockRect(&locked, nullptr, flags);
    if (FAILED(hr))
        return hr;
    // Width and height come from the surface description, not from the lock.
    loop(LockedTexels{static_cast<uint8_t*>(locked.pBits), uint32_t(locked.Pitch), desc.Width, desc.Height});
    surface->UnlockRect();
    return hr;
}

bool GetSurfaceDesc(IDirect3DSurface9* surface, D3DSURFACE_DESC& desc)
{
    return surface && SUCCEEDED(surface->GetDesc(&desc));
}

// The surface's description and the loops of its format; null (logged when the format is the
// reason) when either is missing.
const TexelLoopSet* DescribeSurface(IDirect3DSurface9* surface, D3DSURFACE_DESC& desc)
{
    return GetSurfaceDesc(surface, desc) ? FindLoopSetOrLog(desc.Format) : nullptr;
}

// Runs the operation on every level of the texture through its surface; a failing level does not
// stop the others. Returns the first failure, or S_OK.
template <typename Operation>
HRESULT ForEachLevel(IDirect3DTexture9* texture, Operation&& operation)
{
    if (!texture)
        return E_FAIL;
    HRESULT result = S_OK;
    const DWORD levels = texture->GetLevelCount();
    for (DWORD level = 0; level < levels; ++level)
    {
        ComRef<IDirect3DSurface9> surface;
        // A level that cannot be fetched counts as a failure, but the loop goes on.
        HRESULT hr = texture->GetSurfaceLevel(level, &surface);
        if (SUCCEEDED(hr))
            hr = operation(surface.Get(), level);
        // Later failures never replace the first.
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    }
    return result;
}

HRESULT WriteImage(IDirect3DSurface9* surface, const TexelImage& image)
{
    D3DSURFACE_DESC desc;
    const TexelLoopSet* set = DescribeSurface(surface, desc);
    if (!set)
        return E_FAIL;
    // Checked before locking, so a short image leaves the surface untouched.
    if (!ImageCovers(image, desc.Width, desc.Height))
    {
        LogPrint(GlobalLog, "Texel processing: image too small for a surface of %u x %u\n", desc.Width,
                 desc.Height);
        return E_FAIL;
    }
    return WithLockedSurface(surface, desc, 0, [&](const LockedTexels& t) { set->writeImage(t, image); });
}

bool CheckCopyFormats(D3DFORMAT destination, D3DFORMAT source)
{
    if (IsDxtFormat(source))
    {
        LogPrint(GlobalLog, "FAILED to read info from DXT texture!\n");
        return false;
    }
    // Short-circuits: when the source format fails, the destination is neither checked nor logged.
    return FindLoopSetOrLog(source) && FindLoopSetOrLog(destination);
}

// Copies the overlapping corner; true when both surfaces have the same size.
bool CopyLockedColour(IDirect3DSurface9* destination, IDirect3DSurface9* source)
{
    D3DSURFACE_DESC dd, sd;
    if (!GetSurfaceDesc(destination, dd) || !GetSurfaceDesc(source, sd))
        return false;
    D3DLOCKED_RECT dl, sl;
    // The destination is locked first; if the source lock then fails, the destination is unlocked
    // before returning.
    if (FAILED(destination->LockRect(&dl, nullptr, 0)))
    {
        LogPrint(GlobalLog, "FAILED to lock destination texture!\n");
        return false;
    }
    if (FAILED(source->LockRect(&sl, nullptr, D3DLOCK_READONLY)))
    {
        LogPrint(GlobalLog, "FAILED to lock source texture!\n");
        destination->UnlockRect();
        return false;
    }
    // Copying 64x64 into 32x32 fills the 32x32 corner and returns false.
    const uint32_t rows = std::min(dd.Height, sd.Height);
    const uint32_t columns = std::min(dd.Width, sd.Width);
    for (uint32_t y = 0; y < rows; ++y)
    {
        const uint8_t* sourceRow = static_cast<const uint8_t*>(sl.pBits) + size_t(y) * sl.Pitch;
        uint8_t* destinationRow = static_cast<uint8_t*>(dl.pBits) + size_t(y) * dl.Pitch;
        for (uint32_t x = 0; x < columns; ++x)
        {
            D3DXCOLOR colour(0.0f, 0.0f, 0.0f, 0.0f);
            // Each texel is decoded from the source format and re-encoded in the destination
            // format under the colour-channel mask.
            ReadTexelColor(sourceRow, sd.Format, x, colour);
            WriteTexelColor(destinationRow, dd.Format, x, colour, kTexelColourChannels);
        }
    }
    destination->UnlockRect();
    source->UnlockRect();
    return dd.Width == sd.Width && dd.Height == sd.Height;
}
} // namespace

HRESULT ProcessSurfaceTexels(IDirect3DSurface9* surface, const TexelImage& image)
{
    return WriteImage(surface, image);
}

HRESULT ProcessTextureTexels(IDirect3DTexture9* texture, const TexelImage& image)
{
    // The same image is written to every level, so it must cover level 0, the largest.
    return ForEachLevel(texture, [&](IDirect3DSurface9* surface, DWORD) { return WriteImage(surface, image); });
}

HRESULT GenerateTextureTexels(IDirect3DTexture9* texture, const TexelGenerator& generator)
{
    // Thrown before any level is taken or locked, so that a caller who catches it finds the
    // texture unlocked and no surface reference lost.
    if (texture && !generator)
        throw std::bad_function_call();
    // A null texture reaches ForEachLevel and gets E_FAIL; otherwise the generator receives each
    // level's index.
    return ForEachLevel(texture, [&](IDirect3DSurface9* surface, DWORD level) {
        D3DSURFACE_DESC desc;
        const TexelLoopSet* set = DescribeSurface(surface, desc);
        if (!set)
            return E_FAIL;
        return WithLockedSurface(surface, desc, 0,
                                 [&](const LockedTexels& t) { set->generate(t, generator, level); });
    });
}

HRESULT FillSurfaceColor(IDirect3DSurface9* surface, const D3DXCOLOR& colour)
{
    D3DSURFACE_DESC desc;
    const TexelLoopSet* set = DescribeSurface(surface, desc);
    if (!set)
        return E_FAIL;
    return WithLockedSurface(surface, desc, 0, [&](const LockedTexels& t) { set->fill(t, colour); });
}

HRESULT SetSurfaceAlphaFromColor(IDirect3DSurface9* surface)
{
    D3DSURFACE_DESC desc;
    const TexelLoopSet* set = DescribeSurface(surface, desc);
    if (!set)
        return E_FAIL;
    // Formats without alpha bits succeed without a lock.
    if (!set->hasAlpha)
        return S_OK;
    return WithLockedSurface(surface, desc, 0, [&](const LockedTexels& t) { set->alphaFromColour(t); });
}

HRESULT SetTextureAlphaFromColor(IDirect3DTexture9* texture)
{
    // Surfaces with no alpha count as success, so only description, format or lock failures show.
    return ForEachLevel(texture, [](IDirect3DSurface9* surface, DWORD) { return SetSurfaceAlphaFromColor(surface); });
}

bool CopySurfaceColor(IDirect3DSurface9* destination, IDirect3DSurface9* source)
{
    D3DSURFACE_DESC dd, sd;
    if (!GetSurfaceDesc(destination, dd) || !GetSurfaceDesc(source, sd))
        return false;
    // Formats are checked before either surface is locked.
    if (!CheckCopyFormats(dd.Format, sd.Format))
        return false;
    return CopyLockedColour(destination, source);
}

bool CopyTextureColor(IDirect3DTexture9* destination, IDirect3DTexture9* source)
{
    if (!destination || !source)
        return false;
    const DWORD destinationLevels = destination->GetLevelCount();
    const DWORD sourceLevels = source->GetLevelCount();
    D3DSURFACE_DESC dd, sd;
    // Formats come from level 0 only, and are checked only when both textures have levels.
    if (sourceLevels && destinationLevels)
    {
        if (FAILED(destination->GetLevelDesc(0, &dd)) || FAILED(source->GetLevelDesc(0, &sd)))
            return false;
        if (!CheckCopyFormats(dd.Format, sd.Format))
            return false;
    }
    // Differing level counts give false, yet the shared levels are still copied: 10 levels into 8
    // copies 8.
    bool result = destinationLevels == sourceLevels;
    const DWORD levels = std::min(destinationLevels, sourceLevels);
    for (DWORD level = 0; level < levels; ++level)
    {
        ComRef<IDirect3DSurface9> destinationSurface;
        ComRef<IDirect3DSurface9> sourceSurface;
        const bool copied = SUCCEEDED(destination->GetSurfaceLevel(level, &destinationSurface)) &&
                            SUCCEEDED(source->GetSurfaceLevel(level, &sourceSurface)) &&
                            CopyLockedColour(destinationSurface.Get(), sourceSurface.Get());
        // copied is computed before it is combined, so a failed level does not stop later ones.
        result = result && copied;
    }
    return result;
}
