// The samplers' filtering by the device's capabilities and the settings, the default render states
// and the mip levels of texture loads, on a recording device.
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/TexMap.h"
#include "Engine/Utils/Singleton.h"
#include "RecordingDevice.h"
#include "ScopedManagerDevice.h"
#include "ShellDeviceTestApp.h"

#include <gtest/gtest.h>

namespace
{
// Every magnification and minification filter cap. With kBothMip added, it makes the "all caps"
// device, whose samplers end at anisotropic mag and min and linear mip.
constexpr DWORD kAllMagMin = D3DPTFILTERCAPS_MAGFANISOTROPIC | D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                             D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFPOINT;
// Point filtering only. The "point only" case expects point for all three filters.
constexpr DWORD kPointMagMin = D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MINFPOINT;
constexpr DWORD kBothMip = D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MIPFPOINT;
// Left as the device had it.
constexpr DWORD kUnset = 0xFFFFFFFF;

// What the device has in effect, as the device manager caches it: a value equal to the cached one
// is never sent.
DWORD SamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type)
{
    // Reads the manager's cache rather than the device, so a state that was never sent reads as
    // whatever the cache started with.
    return CDeviceManager::GetInstance()->GetSamplerState(sampler, type);
}

// A fresh process state before and after, and the texture loads' mip levels as they were.
struct CFreshState
{
    CFreshState() { ResetSingletons(); }
    ~CFreshState()
    {
        // ApplyTextureFiltering writes these statics (the third test sets them to 0 or 3). Putting
        // them back to 1 means the next test starts from one level.
        DiffuseMap::MipLevels = DiffuseAlphaMap::MipLevels = AlphaMap::MipLevels = LightMap::MipLevels = 1;
        ResetSingletons();
    }
};

// The manager over a recording device, and an application whose first adapter has the
// capabilities and the device identifier.
struct CFilteringRun
{
    // AttachDirect3D has to come before EnumerateDevices so that enumeration finds the one fake
    // adapter with its single 800x600 mode. The caps are set after enumeration, so they are the
    // ones the application reads back from the device.
    CFilteringRun(DWORD filterCaps, DWORD textureCaps, DWORD deviceId)
    {
        D3DCAPS9 caps = {};
        caps.TextureFilterCaps = filterCaps;
        caps.TextureCaps = textureCaps;
        D3D.AddAdapter("Adapter", "\\\\.\\DISPLAY1").AddMode(800, 600, D3DFMT_X8R8G8B8);
        D3D.Adapter(0).Identifier.DeviceId = deviceId;
        App.Devices().AttachDirect3D(&D3D);
        App.EnumerateDevices();
        App.Devices().SetDeviceCaps(caps);
    }

    // Members are built in declaration order and destroyed in reverse. Fresh comes first, so the
    // singletons are reset before the scope installs the device and again after everything else is
    // gone. Device precedes the Scope that holds its address. D3D precedes App, which keeps a
    // pointer to it, so App is destroyed first.
    const CFreshState Fresh;
    CRecordingDevice Device;
    const CScopedManagerDevice Scope{&Device};
    CFakeDirect3D D3D;
    CShellDeviceTestApp App;
};
}  // namespace

// Each case lists the mag, min and mip filter expected on every sampler, where kUnset means the
// filter is left alone. For example, "device 0x0028" with both mip caps gets a point mip filter
// instead of linear; without the point mip cap, its mip filter is not set at all.
TEST(ScreensaverTextureFiltering, SamplersTakeTheBestFilterTheDeviceAllows)
{
    const struct
    {
        const char* name;
        DWORD filterCaps;
        DWORD textureCaps;
        DWORD deviceId;
        int disableAnisotropic;
        DWORD mag, min, mip;
    } cases[] = {
        {"all caps", kAllMagMin | kBothMip, D3DPTEXTURECAPS_MIPMAP, 0x1234, 0, D3DTEXF_ANISOTROPIC, D3DTEXF_ANISOTROPIC,
         D3DTEXF_LINEAR},
        {"anisotropic switched off", kAllMagMin | kBothMip, D3DPTEXTURECAPS_MIPMAP, 0x1234, 1, D3DTEXF_LINEAR,
         D3DTEXF_LINEAR, D3DTEXF_LINEAR},
        {"device 0x0028", kAllMagMin | kBothMip, D3DPTEXTURECAPS_MIPMAP, 0x0028, 0, D3DTEXF_ANISOTROPIC,
         D3DTEXF_ANISOTROPIC, D3DTEXF_POINT},
        {"device 0x00A0", kAllMagMin | kBothMip, D3DPTEXTURECAPS_MIPMAP, 0x00A0, 0, D3DTEXF_ANISOTROPIC,
         D3DTEXF_ANISOTROPIC, D3DTEXF_POINT},
        {"point only", kPointMagMin | D3DPTFILTERCAPS_MIPFPOINT, D3DPTEXTURECAPS_MIPMAP, 0x1234, 0, D3DTEXF_POINT,
         D3DTEXF_POINT, D3DTEXF_POINT},
        {"device 0x0028 without point mip", kAllMagMin | D3DPTFILTERCAPS_MIPFLINEAR, D3DPTEXTURECAPS_MIPMAP, 0x0028, 0,
         D3DTEXF_ANISOTROPIC, D3DTEXF_ANISOTROPIC, kUnset},
        {"no mip maps", kAllMagMin | kBothMip, 0, 0x1234, 0, D3DTEXF_ANISOTROPIC, D3DTEXF_ANISOTROPIC, kUnset},
        {"no caps", 0, 0, 0x1234, 0, kUnset, kUnset, kUnset},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new run for each case resets the singletons, so no sampler state carries over from the
        // previous case.
        CFilteringRun run(c.filterCaps, c.textureCaps, c.deviceId);
        run.App.SetSetting("DisableAnisotropicFiltering", c.disableAnisotropic);
        // These values are read from sampler 0 only, yet they stand for every sampler whose filter
        // is kUnset, so all eight samplers are taken to start alike.
        const DWORD before[3] = {SamplerState(0, D3DSAMP_MAGFILTER), SamplerState(0, D3DSAMP_MINFILTER),
                                 SamplerState(0, D3DSAMP_MIPFILTER)};

        run.App.ApplyTextureFiltering();

        for (DWORD sampler = 0; sampler < 8; ++sampler)
        {
            EXPECT_EQ(c.mag == kUnset ? before[0] : c.mag, SamplerState(sampler, D3DSAMP_MAGFILTER)) << sampler;
            EXPECT_EQ(c.min == kUnset ? before[1] : c.min, SamplerState(sampler, D3DSAMP_MINFILTER)) << sampler;
            EXPECT_EQ(c.mip == kUnset ? before[2] : c.mip, SamplerState(sampler, D3DSAMP_MIPFILTER)) << sampler;
        }
        // The third argument of a recorded call is the state type, so this checks that no call
        // sets the maximum anisotropy, in every case.
        for (const SDeviceCall& call : run.Device.GetCallsOf("SetSamplerState"))
            EXPECT_NE(static_cast<uint64_t>(D3DSAMP_MAXANISOTROPY), call.Args[1]);
    }
}

// What every frame relies on, whatever the device had before (a reset returns it to its own
// defaults; here each state starts at another value).
TEST(ScreensaverTextureFiltering, DefaultRenderStatesReachTheDevice)
{
    // There are no caps here: the render states under test do not depend on what the device
    // allows.
    CFilteringRun run(0, 0, 0);
    CDeviceManager* const manager = CDeviceManager::GetInstance();
    const struct
    {
        const char* why;
        D3DRENDERSTATETYPE state;
        DWORD before;
        DWORD expected;
    } cases[] = {
        {"nearer surfaces hide farther ones", D3DRS_ZENABLE, D3DZB_FALSE, D3DZB_TRUE},
        {"translucent texels blend by their alpha", D3DRS_ALPHABLENDENABLE, FALSE, TRUE},
        {"the source weighs its alpha", D3DRS_SRCBLEND, D3DBLEND_ONE, D3DBLEND_SRCALPHA},
        {"the target weighs the rest", D3DRS_DESTBLEND, D3DBLEND_ZERO, D3DBLEND_INVSRCALPHA},
        {"fully transparent texels leave depth alone", D3DRS_ALPHATESTENABLE, FALSE, TRUE},
        {"only an alpha above the reference passes", D3DRS_ALPHAFUNC, D3DCMP_ALWAYS, D3DCMP_GREATER},
        {"the reference is 0", D3DRS_ALPHAREF, 128, 0},
        {"no fixed-function fog over the effects", D3DRS_FOGENABLE, TRUE, FALSE},
        {"scaled objects keep unit normals", D3DRS_NORMALIZENORMALS, FALSE, TRUE},
    };
    // Each state is first set to a value other than the expected one, so the value read afterwards
    // can only come from ApplyTextureFiltering, not from a send the cache skipped.
    for (const auto& c : cases)
        manager->SetRenderState(c.state, c.before);

    run.App.ApplyTextureFiltering();

    for (const auto& c : cases)
        EXPECT_EQ(c.expected, manager->GetRenderState(c.state)) << c.why;
}

// MipMapNumber is a float that gets truncated: 3.7 yields 3 levels. A missing key yields 0, which
// asks for the whole mip chain.
TEST(ScreensaverTextureFiltering, TextureLoadsTakeTheMipLevelsOfTheTuningTree)
{
    const struct
    {
        const char* name;
        float mipMapNumber;  // below 0: the key is missing
        uint32_t levels;
    } cases[] = {
        {"one level", 1.0f, 1},
        {"fraction dropped", 3.7f, 3},
        {"missing: the whole chain", -1.0f, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFilteringRun run(0, 0, 0);
        // A negative entry leaves the key out of the tuning tree. Otherwise the key is created
        // with the value as its default and then set to it.
        if (c.mipMapNumber >= 0.0f)
            *run.App.Tuning().GetValuePointerWithDefault("MipMapNumber", c.mipMapNumber) = c.mipMapNumber;

        run.App.ApplyTextureFiltering();

        // All four texture map kinds take the same level count.
        EXPECT_EQ(c.levels, DiffuseMap::MipLevels);
        EXPECT_EQ(c.levels, DiffuseAlphaMap::MipLevels);
        EXPECT_EQ(c.levels, AlphaMap::MipLevels);
        EXPECT_EQ(c.levels, LightMap::MipLevels);
    }
}
