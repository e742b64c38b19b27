// The shell's set-up once the device exists, on a recording device: gamma, texture quality, the
// developer's frame cap, the widescreen choice and the tuning bindings.
#include "Engine/Effects/MaterialEffect.h"
#include "Engine/Graphics/TextureLoading.h"
#include "Engine/Utils/Registry.h"
#include "Engine/Utils/Singleton.h"
#include "FakeDisplayDevices.h"
#include "LogCapture.h"
#include "RecordingDevice.h"
#include "ScopedManagerDevice.h"
#include "ScopedRegistryText.h"
#include "ShellDeviceTestApp.h"
#include "TestProductIdentity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// Resets the singletons when built and again when destroyed, so no run sees singleton state left
// by an earlier run or test.
struct CFreshState
{
    CFreshState() { ResetSingletons(); }
    ~CFreshState() { ResetSingletons(); }
};

// A recording device whose gamma ramp is the identity (entry i is i * 257) and which keeps the
// last ramp set.
class CGammaDevice : public CRecordingDevice
{
public:
    // Calls the base so that CountCalls still sees the read, then fills each channel with the
    // identity: entry i is i * 257, so entry 255 is 65535.
    void STDMETHODCALLTYPE GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) override
    {
        CRecordingDevice::GetGammaRamp(swapChain, ramp);
        for (WORD* channel : {ramp->red, ramp->green, ramp->blue})
            for (int i = 0; i < 256; ++i)
                channel[i] = static_cast<WORD>(i * 257);
    }
    // Calls the base so the call is counted, then keeps a copy of the ramp so the test can read
    // single entries after set-up.
    void STDMETHODCALLTYPE SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) override
    {
        CRecordingDevice::SetGammaRamp(swapChain, flags, ramp);
        LastRamp = *ramp;
    }

    D3DGAMMARAMP LastRamp = {};
};

// The manager over the gamma device, which is the application's device of an 800 x 600 back
// buffer; the desktop has one 1280 x 1024 monitor.
struct CSetupRun
{
    // Builds one 1280 x 1024 adapter mode, hands the fake display to the app, and gives the app
    // the gamma device with an 800 x 600 back buffer before any set-up runs.
    explicit CSetupRun(const char* commandLine = "") : App(commandLine)
    {
        D3D.AddAdapter("Adapter", "\\\\.\\DISPLAY1").AddMode(1280, 1024, D3DFMT_X8R8G8B8);
        App.UseFakeDisplay(D3D, Desktop);
        // Texture loads ask the device for its Direct3D to check formats, and the device makes no
        // textures: the overlays' fonts are not loaded.
        Device.SetDirect3D(&D3D);
        // Every texture creation fails, so the set-up runs through its font and texture paths
        // without real textures.
        Device.SetResult("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
        D3DPRESENT_PARAMETERS params = {};
        params.BackBufferWidth = 800;
        params.BackBufferHeight = 600;
        App.Devices().UseDevice(&Device, params);
    }

    // Declared first, so it is built before the device and the app and destroyed after them: both
    // resets bracket the whole run.
    const CFreshState Fresh;
    CGammaDevice Device;
    // Declared after Device, so it is built after the device it takes and destroyed before that
    // device.
    const CScopedManagerDevice Scope{&Device};
    CFakeDirect3D D3D;
    CFakeDesktop Desktop{{{kPrimary, {0, 0}, 1280, 1024, 60}}};
    // Declared last, so the app is destroyed first, while the device and the manager scope still
    // exist.
    CShellDeviceTestApp App;
};
}  // namespace

// Worked numbers: setting 80 gives gamma 1.3, and entry 128 becomes (32768 / 65535)^(1 / 1.3) *
// 65535; setting 20 gives 0.7, and entry 128 becomes 32768 * 0.7 = 22937; setting 50 gives 1.0 and
// touches no ramp.
TEST(ScreensaverDeviceSetup, GammaSettingShapesTheRampAndItsMiddleLeavesItAlone)
{
    // The device's ramp is kept with its low byte moved up: entry i counts as i * 256.
    const struct
    {
        int setting;
        float gamma;
        bool rampSet;
        WORD entry128, entry255;
    } cases[] = {
        {80, 1.3f, true, static_cast<WORD>(std::pow(32768.0 / 65535, 1.0 / double(1.3f)) * 65535),
         static_cast<WORD>(std::pow(65280.0 / 65535, 1.0 / double(1.3f)) * 65535)},
        {20, 0.7f, true, static_cast<WORD>(32768 * double(0.7f)), static_cast<WORD>(65280 * double(0.7f))},
        {50, 1.0f, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.setting);
        CSetupRun run;
        run.App.SetSetting("GammaControl", c.setting);

        EXPECT_EQ(S_OK, run.App.InitDeviceObjects());

        EXPECT_NEAR(c.gamma, run.App.Display().GetGamma(), 1e-6f);
        // At gamma 1.0 the ramp is neither read nor written.
        EXPECT_EQ(c.rampSet ? 1u : 0u, run.Device.CountCalls("SetGammaRamp"));
        EXPECT_EQ(c.rampSet ? 1u : 0u, run.Device.CountCalls("GetGammaRamp"));
        if (!c.rampSet)
            continue;
        for (const WORD* channel : {run.Device.LastRamp.red, run.Device.LastRamp.green, run.Device.LastRamp.blue})
        {
            // Entry 1 is 256, not the device's 257, and not scaled by either curve.
            EXPECT_EQ(256, channel[1]) << "the first two entries stay";
            EXPECT_EQ(c.entry128, channel[128]);
            EXPECT_EQ(c.entry255, channel[255]);
        }
    }
}

// GraphicsQuality 0 or 1 halves textures even with HighQualityTextures 1, and 2 to 4 keep full
// size. Only when GraphicsQuality is unset does HighQualityTextures decide: 1 keeps full size, 0
// halves.
TEST(ScreensaverDeviceSetup, LowGraphicsQualityHalvesEveryTexture)
{
    const struct
    {
        int quality;  // below 0: not set
        int highQualityTextures;
        uint32_t width, height;
    } cases[] = {
        {0, 1, 256, 128}, {1, 1, 256, 128}, {2, 0, 512, 256}, {3, 0, 512, 256},
        {4, 0, 512, 256}, {-1, 1, 512, 256}, {-1, 0, 256, 128},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.quality << " " << c.highQualityTextures);
        CSetupRun run;
        if (c.quality >= 0)
            run.App.SetSetting("GraphicsQuality", c.quality);
        run.App.SetSetting("HighQualityTextures", c.highQualityTextures);

        run.App.InitDeviceObjects();

        ITextureSizeModifier* modifier = GetTextureSizeModifier();
        ASSERT_EQ(static_cast<ITextureSizeModifier*>(&run.App.Display()), modifier) << "every texture load asks the shell";
        // A 512 x 256 texture either stays 512 x 256 or is halved to 256 x 128.
        uint32_t width = 512, height = 256;
        modifier->ModifyTextureSize("Water.dds", width, height);
        EXPECT_EQ(c.width, width);
        EXPECT_EQ(c.height, height);
    }
}

// The cap must be a whole number, with blanks around it allowed. "12fps", "abc", an empty text and
// a number that overflows long are logged and keep the product's 45. "0" and "-5" bring back the
// monitor's 30. With "/w" (wallpaper) the value is never read and nothing is logged.
TEST(ScreensaverDeviceSetup, DevelopersFrameCapIsTakenOnlyAsAWholeNumber)
{
    constexpr float kProductCap = 45.0f;
    constexpr float kMonitorCap = 30.0f;
    const struct
    {
        const char* text;  // null: no value
        const char* commandLine;
        float cap;
        bool logged;
    } cases[] = {
        {nullptr, "", kProductCap, false}, {"12", "", 12.0f, false},    {" 40 ", "", 40.0f, false},
        {"0", "", kMonitorCap, false},     {"-5", "", kMonitorCap, false}, {"abc", "", kProductCap, true},
        {"12fps", "", kProductCap, true},  {"", "", kProductCap, true},    {"99999999999999999999", "", kProductCap, true},
        {"12", "/w", kProductCap, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : "(none)");
        // Written under the maker key before the run; a null text leaves the key without the
        // value.
        const CScopedRegistryText value(kTestMakerKey, "CustomFPSLimit", c.text);
        CSetupRun run(c.commandLine);
        // Set after the app is built and before InitDeviceObjects, so a cap that is kept reads
        // back as 45.
        run.App.Pacing().SetMaxFrameRate(kProductCap);
        // Started after the run is built, so only InitDeviceObjects' lines are captured.
        const CLogCapture log;

        EXPECT_EQ(S_OK, run.App.InitDeviceObjects());

        EXPECT_EQ(c.cap, run.App.Pacing().GetMaxFrameRate());
        EXPECT_EQ(c.logged, log.Contains("is not a whole number")) << log.Text();
    }
}

// 4:3 and 5:4 monitors get the emulation at 1.6. 16:9 and 21:9 keep their own shape and offer no W
// key. The desktop choice uses the 1280 x 1024 monitor even when CurMonitor names one that is
// gone. Switched off, the aspect is the back buffer's 800 / 600.
TEST(ScreensaverDeviceSetup, WidescreenEmulationFollowsTheMonitorShape)
{
    const struct
    {
        const char* name;
        int widescreen;
        int monitorAspect;
        int curMonitor;
        bool on;
        float aspect;
        bool noHotKey;
    } cases[] = {
        {"switched off", 0, 1, 0, false, 4.0f / 3.0f, false},
        {"4:3", 1, 1, 0, true, 1.6f, false},
        {"5:4", 1, 0, 0, true, 1.6f, false},
        {"16:9", 1, 2, 0, false, 16.0f / 9.0f, true},
        {"desktop 1280 x 1024", 1, 4, 0, true, 1.6f, false},
        {"desktop of a monitor that is gone", 1, 4, 7, true, 1.6f, false},
        {"21:9", 1, 5, 0, false, 7.0f / 3.0f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSetupRun run;
        run.App.SetSetting("WidescreenMode", c.widescreen);
        run.App.SetSetting("MonitorAspectRatio", c.monitorAspect);
        run.App.SetSetting("CurMonitor", c.curMonitor);

        run.App.InitDeviceObjects();

        EXPECT_EQ(c.on, run.App.Display().IsWidescreenMode());
        EXPECT_FLOAT_EQ(c.aspect, run.App.Display().GetAspectRatio());
        EXPECT_EQ(c.noHotKey, !run.App.Display().IsWidescreenHotKeyOffered());
    }
}

// The depth bias reads -0.00001 both in the tuning panel and in MaterialEffect, and the debug keys
// exist, the timer speed's key included.
TEST(ScreensaverDeviceSetup, DepthBiasOfLightPassesStartsAtItsDefault)
{
    CSetupRun run;

    run.App.InitDeviceObjects();

    ASSERT_TRUE(run.App.Tuning().HasParameter("MultipassDepthBias"));
    EXPECT_FLOAT_EQ(-0.00001f, *run.App.Tuning().GetValuePointer("MultipassDepthBias"));
    EXPECT_FLOAT_EQ(-0.00001f, MaterialEffect::GetMultipassDepthBias());
    for (const char* key : {"Debug.Console.x", "Debug.VectorsLength", "Debug.TimerSpeed"})
        EXPECT_TRUE(run.App.Tuning().HasParameter(key)) << key;
}
