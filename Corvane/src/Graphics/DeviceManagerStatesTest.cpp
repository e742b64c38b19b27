// The state cache and its push/pop levels, on a recording device (which calls reach the device and
// in what order) and on a real one (what the device holds afterwards).
#include "Engine/Graphics/DeviceManager.h"

#include "DeviceStateTables.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Log.h"
#include "FakeShaderObjects.h"
#include "LogCapture.h"
#include "RecordingDevice.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
// Each test gets a fresh recording device and manager, so every cached value starts at its initial
// value and no calls have been recorded yet.
class DeviceManagerStates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Manager.SetDevice(&m_Device);
    }

    // The (state, value) pairs the device received, as "state=value" texts in order.
    std::vector<std::string> RenderStateCalls() const
    {
        std::vector<std::string> calls;
        for (const SDeviceCall& call : m_Device.GetCalls())
            if (call.strMethod == "SetRenderState")
                calls.push_back(std::to_string(call.Args[0]) + "=" + std::to_string(call.Args[1]));
        return calls;
    }

    static std::string Call(D3DRENDERSTATETYPE state, DWORD value)
    {
        return std::to_string(state) + "=" + std::to_string(value);
    }

    CRecordingDevice m_Device;
    CDeviceManager m_Manager;
};
}

// Every managed render, stage and sampler state is set to the value the cache already holds, and
// none of these sets reaches the device.
TEST_F(DeviceManagerStates, SettingAnyInitialValueMakesNoDeviceCall)
{
    for (const SRenderStateInfo& info : g_ManagedRenderStates)
        m_Manager.SetRenderState(info.eState, info.uDefault);
    for (DWORD stage = 0; stage < 8; ++stage)
        for (const STextureStageStateInfo& info : g_ManagedTextureStageStates)
            m_Manager.SetTextureStageState(stage, info.eType, m_Manager.GetTextureStageState(stage, info.eType));
    for (DWORD sampler = 0; sampler < 8; ++sampler)
        for (const SSamplerStateInfo& info : g_SamplerStates)
            m_Manager.SetSamplerState(sampler, info.eType, info.uDefault);

    // These are also initial values: stage 5's TEXCOORDINDEX starts at 5, as the next test shows
    // for stage 6.
    m_Manager.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    m_Manager.SetSamplerState(3, D3DSAMP_MAXANISOTROPY, 1);
    m_Manager.SetTextureStageState(5, D3DTSS_TEXCOORDINDEX, 5);
    EXPECT_EQ(0u, m_Device.CountCalls("SetRenderState") + m_Device.CountCalls("SetTextureStageState") +
                      m_Device.CountCalls("SetSamplerState"));
    // Counting every recorded call, not just the three setters, also shows that binding the device
    // sends it nothing.
    EXPECT_EQ(0u, m_Device.GetCalls().size()) << "SetDevice itself calls nothing";
}

// Initial stage values depend on the stage. Stage 0 starts with modulate and select-arg1 while the
// others start disabled, and TEXCOORDINDEX starts at the stage's own index.
TEST_F(DeviceManagerStates, InitialValuesPerStage)
{
    struct SCase
    {
        DWORD uStage;
        D3DTEXTURESTAGESTATETYPE eType;
        DWORD uExpected;
    };
    const SCase cases[] = {
        {0, D3DTSS_COLOROP, D3DTOP_MODULATE},   {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
        {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, {7, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
        {0, D3DTSS_TEXCOORDINDEX, 0},           {6, D3DTSS_TEXCOORDINDEX, 6},
        {3, D3DTSS_COLORARG1, D3DTA_TEXTURE},   {3, D3DTSS_RESULTARG, D3DTA_CURRENT},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.uExpected, m_Manager.GetTextureStageState(c.uStage, c.eType)) << c.uStage << "/" << c.eType;
    EXPECT_EQ(0xBAADCAFEu, m_Manager.GetRenderState(D3DRS_DEBUGMONITORTOKEN));
    EXPECT_EQ(0x42800000u, m_Manager.GetRenderState(D3DRS_POINTSIZE_MAX)) << "64.0f";
    EXPECT_EQ(static_cast<DWORD>(D3DTEXF_POINT), m_Manager.GetSamplerState(7, D3DSAMP_MINFILTER));
}

// Each change inside the level reaches the device. The pop then sends the value saved at the first
// change, counter-clockwise culling, which was the initial value.
TEST_F(DeviceManagerStates, PopRestoresTheValueBeforeThePush)
{
    m_Manager.PushStates();
    m_Manager.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_Manager.SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    m_Manager.PopStates();

    const std::vector<std::string> expected = {Call(D3DRS_CULLMODE, D3DCULL_NONE), Call(D3DRS_CULLMODE, D3DCULL_CW),
                                               Call(D3DRS_CULLMODE, D3DCULL_CCW)};
    EXPECT_EQ(expected, RenderStateCalls());
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_CCW), m_Manager.GetRenderState(D3DRS_CULLMODE));
}

// A pop sends a state only when the cached value differs from the one it saved. Setting a state to
// its current cached value does not mark it as changed in the level.
TEST_F(DeviceManagerStates, PopMakesNoCallWhereNothingIsLeftToRestore)
{
    // Set away and back again.
    m_Manager.PushStates();
    m_Manager.SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
    m_Manager.SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    // The two sets inside the level are cleared so that only what the pop sends is counted.
    m_Device.ClearCalls();
    m_Manager.PopStates();
    EXPECT_EQ(0u, m_Device.GetCalls().size());

    // Set to the cached value only: nothing recorded either.
    m_Manager.PushStates();
    m_Manager.SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    m_Manager.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    m_Manager.PopStates();
    EXPECT_EQ(0u, m_Device.GetCalls().size());
}

// Each level restores the values it found. FOGCOLOR is changed only in the inner level, so only
// the inner pop restores it. The outer pop restores ALPHAREF alone, to 0.
TEST_F(DeviceManagerStates, NestedLevelsRestoreTheirOwnValues)
{
    m_Manager.PushStates();
    m_Manager.SetRenderState(D3DRS_ALPHAREF, 10);
    m_Manager.PushStates();
    m_Manager.SetRenderState(D3DRS_ALPHAREF, 20);
    m_Manager.SetRenderState(D3DRS_FOGCOLOR, 0x123456);
    m_Manager.PopStates();
    EXPECT_EQ(10u, m_Manager.GetRenderState(D3DRS_ALPHAREF));
    EXPECT_EQ(0u, m_Manager.GetRenderState(D3DRS_FOGCOLOR));
    m_Manager.PopStates();

    const std::vector<std::string> expected = {Call(D3DRS_ALPHAREF, 10), Call(D3DRS_ALPHAREF, 20),
                                               Call(D3DRS_FOGCOLOR, 0x123456), Call(D3DRS_ALPHAREF, 10),
                                               Call(D3DRS_FOGCOLOR, 0), Call(D3DRS_ALPHAREF, 0)};
    EXPECT_EQ(expected, RenderStateCalls());
    EXPECT_EQ(0u, m_Manager.GetStateLevel());
}

// A pop restores render states, then texture stage states, then sampler states. Within each kind
// it follows the order of first change in the level, and it restores a state changed twice only
// once.
TEST_F(DeviceManagerStates, PopRestoresKindByKindInOrderOfFirstChange)
{
    m_Manager.PushStates();
    m_Manager.SetSamplerState(2, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    m_Manager.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    m_Manager.SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Manager.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    m_Manager.SetRenderState(D3DRS_ZENABLE, FALSE);
    m_Manager.SetRenderState(D3DRS_LIGHTING, 2);
    m_Device.ClearCalls();
    m_Manager.PopStates();

    std::vector<std::string> calls;
    for (const SDeviceCall& call : m_Device.GetCalls())
    {
        std::string text = call.strMethod;
        for (const uint64_t arg : call.Args)
            text += " " + std::to_string(arg);
        calls.push_back(text);
    }
    // These are D3D9 enum values. 137 is LIGHTING and 7 is ZENABLE, both restored to 1. The stage
    // call is stage 1, COLOROP, DISABLE. The sampler calls are sampler 2, MAGFILTER, POINT and
    // then sampler 0, ADDRESSU, WRAP.
    const std::vector<std::string> expected = {
        "SetRenderState 137 1", "SetRenderState 7 1", "SetTextureStageState 1 1 1",
        "SetSamplerState 2 5 1", "SetSamplerState 0 1 1",
    };
    EXPECT_EQ(expected, calls);
}

// The first set of a shader in a pushed level stores the shader found bound, and the pop binds it
// again. The inner level found null because the outer level had just set null, so the inner pop
// leaves null bound.
TEST_F(DeviceManagerStates, ShadersSetInsideAPushAreBoundAgainByItsPop)
{
    using ShaderPair = std::pair<void*, void*>;
    CFakeVertexShader callersVertex;
    CFakePixelShader callersPixel;
    CFakeVertexShader innerVertex;
    // These shaders are bound on the device directly, so the manager first learns of them when a
    // pushed level stores what it finds.
    m_Device.SetVertexShader(&callersVertex);
    m_Device.SetPixelShader(&callersPixel);
    // The shaders are read back through ComRef, so the references the getters add are released
    // before the reference counts are checked.
    const auto bound = [this]() {
        ComRef<IDirect3DVertexShader9> vertex;
        ComRef<IDirect3DPixelShader9> pixel;
        m_Device.GetVertexShader(&vertex);
        m_Device.GetPixelShader(&pixel);
        return ShaderPair(vertex.Get(), pixel.Get());
    };

    m_Manager.PushStates();
    m_Manager.SetVertexShader(nullptr);
    m_Manager.SetPixelShader(nullptr);
    m_Manager.PushStates();
    m_Manager.SetVertexShader(&innerVertex);
    m_Manager.SetVertexShader(nullptr);
    m_Manager.PopStates();
    EXPECT_EQ(ShaderPair(nullptr, nullptr), bound()) << "the inner level found none bound";
    EXPECT_EQ(1u, innerVertex.GetReferenceCount()) << "a replaced shader is not held";
    m_Manager.PopStates();
    EXPECT_EQ(ShaderPair(&callersVertex, &callersPixel), bound());
    EXPECT_EQ(1u, callersVertex.GetReferenceCount()) << "held only while its level is open";
    EXPECT_EQ(1u, callersPixel.GetReferenceCount());

    // A set at the base level is never stored, so an empty push and pop afterwards rebinds
    // nothing.
    m_Manager.SetPixelShader(nullptr);
    m_Manager.PushStates();
    m_Manager.PopStates();
    EXPECT_EQ(ShaderPair(&callersVertex, nullptr), bound()) << "a set at the base level stays";
}

// A push and pop with no change in between sends nothing, so the only call is the one made at the
// base level.
TEST_F(DeviceManagerStates, BaseLevelChangesAreNeverUndone)
{
    m_Manager.SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    m_Manager.PushStates();
    m_Manager.PopStates();
    EXPECT_EQ(static_cast<DWORD>(D3DFILL_WIREFRAME), m_Manager.GetRenderState(D3DRS_FILLMODE));
    EXPECT_EQ(1u, m_Device.CountCalls("SetRenderState"));
}

// Each index is one past its valid range (render state 210, stage 8, stage state 33, sampler 8,
// sampler state 14) or negative. Each is refused with a logged error line and no device call.
TEST_F(DeviceManagerStates, OutOfRangeIndexesAreRefusedWithAnErrorLine)
{
    struct SCase
    {
        const char* pName;
        void (*Apply)(CDeviceManager&);
    };
    const SCase cases[] = {
        {"render state 210", [](CDeviceManager& m) { m.SetRenderState(static_cast<D3DRENDERSTATETYPE>(210), 1); }},
        {"render state -1", [](CDeviceManager& m) { m.SetRenderState(static_cast<D3DRENDERSTATETYPE>(-1), 1); }},
        {"stage 8", [](CDeviceManager& m) { m.SetTextureStageState(8, D3DTSS_COLOROP, 1); }},
        {"stage type 33",
         [](CDeviceManager& m) { m.SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(33), 1); }},
        {"sampler 8", [](CDeviceManager& m) { m.SetSamplerState(8, D3DSAMP_ADDRESSU, 1); }},
        {"sampler type 14", [](CDeviceManager& m) { m.SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(14), 1); }},
    };
    for (const SCase& c : cases)
    {
        // A new capture for each case makes every case produce its own error line.
        const CLogCapture log;
        c.Apply(m_Manager);
        EXPECT_TRUE(log.Contains("Error in Corvane\\src\\Graphics\\DeviceManager, line")) << c.pName;
    }
    // None of the refused sets reached the device.
    EXPECT_EQ(0u, m_Device.GetCalls().size());
    // The neighbours of the refused entries keep their values.
    EXPECT_EQ(static_cast<DWORD>(D3DBLENDOP_ADD), m_Manager.GetRenderState(D3DRS_BLENDOPALPHA));
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_DISABLE), m_Manager.GetTextureStageState(7, D3DTSS_COLOROP));
    EXPECT_EQ(static_cast<DWORD>(D3DTADDRESS_WRAP), m_Manager.GetSamplerState(1, D3DSAMP_ADDRESSU));
}

// Ten pushed levels is the limit. The eleventh push is logged as an error and leaves the level at
// 10.
TEST_F(DeviceManagerStates, AnEleventhPushAndAPopAtTheBaseAreRefused)
{
    for (int i = 0; i < 10; ++i)
    {
        m_Manager.PushStates();
        m_Manager.SetRenderState(D3DRS_ALPHAREF, i + 1);
    }
    CLogCapture log;
    m_Manager.PushStates();
    EXPECT_TRUE(log.Contains("Error in Corvane\\src\\Graphics\\DeviceManager, line"));
    EXPECT_EQ(10u, m_Manager.GetStateLevel());

    // The refused push opened nothing: this change belongs to the tenth level.
    m_Manager.SetRenderState(D3DRS_ALPHAREF, 100);
    m_Manager.PopStates();
    // The tenth level found 9, the value set at level nine, and restores it. The nine further pops
    // then return ALPHAREF to 0.
    EXPECT_EQ(9u, m_Manager.GetRenderState(D3DRS_ALPHAREF));
    for (int i = 0; i < 9; ++i)
        m_Manager.PopStates();
    EXPECT_EQ(0u, m_Manager.GetRenderState(D3DRS_ALPHAREF));

    // The capture is replaced so that the earlier error line cannot satisfy the next check.
    log = CLogCapture();
    m_Device.ClearCalls();
    // A pop at the base level is refused with an error, sends nothing and leaves the level at 0.
    m_Manager.PopStates();
    EXPECT_TRUE(log.Contains("Error in Corvane\\src\\Graphics\\DeviceManager, line"));
    EXPECT_EQ(0u, m_Manager.GetStateLevel());
    EXPECT_EQ(0u, m_Device.GetCalls().size());
}

// On a real device: what the device holds after the cache's decisions.
class DeviceManagerOnDevice : public CTestDeviceFixture
{
protected:
    // This reads the device's actual value, not the manager's cached one.
    DWORD DeviceRenderState(D3DRENDERSTATETYPE state) const
    {
        DWORD value = 0;
        Device()->GetRenderState(state, &value);
        return value;
    }
};

// The shared manager's initial cache must match a real device's defaults for every managed state,
// for the other listed render states, and for all eight stages and samplers.
TEST_F(DeviceManagerOnDevice, InitialValuesAreTheDeviceDefaults)
{
    CDeviceManager* const pManager = CDeviceManager::GetInstance();
    for (const SRenderStateInfo& info : g_ManagedRenderStates)
    {
        // The device starts at its driver's largest point size, the engine assumes 64.
        if (info.eState != D3DRS_POINTSIZE_MAX)
        {
            EXPECT_EQ(DeviceRenderState(info.eState), pManager->GetRenderState(info.eState)) << info.pName;
        }
    }
    for (const SRenderStateInfo& info : g_OtherRenderStates)
        EXPECT_EQ(DeviceRenderState(info.eState), pManager->GetRenderState(info.eState)) << info.eState;
    for (DWORD stage = 0; stage < 8; ++stage)
        for (const STextureStageStateInfo& info : g_ManagedTextureStageStates)
        {
            DWORD value = 0;
            Device()->GetTextureStageState(stage, info.eType, &value);
            EXPECT_EQ(value, pManager->GetTextureStageState(stage, info.eType)) << stage << " " << info.pName;
        }
    for (DWORD sampler = 0; sampler < 8; ++sampler)
        for (const SSamplerStateInfo& info : g_SamplerStates)
        {
            DWORD value = 0;
            Device()->GetSamplerState(sampler, info.eType, &value);
            EXPECT_EQ(value, pManager->GetSamplerState(sampler, info.eType)) << sampler << " " << info.eType;
        }
}

// A set to the cached value never reaches the device, so a change made on the device directly is
// left in place.
TEST_F(DeviceManagerOnDevice, ACachedValueDoesNotReachTheDeviceAgain)
{
    CDeviceManager* const pManager = CDeviceManager::GetInstance();
    pManager->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // Changed behind the manager's back: a call for the cached value would undo this.
    Device()->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
    pManager->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    EXPECT_EQ(static_cast<DWORD>(D3DZB_USEW), DeviceRenderState(D3DRS_ZENABLE));
}

// The inner pop undoes only the inner level's changes: SRCBLEND goes back to ZERO and sampler 1's
// MINFILTER to POINT, while the outer level's stage change stays. The outer pop then restores the
// base-level SRCALPHA and stage 2's initial DISABLE.
TEST_F(DeviceManagerOnDevice, NestedPopsPutBackExactlyWhatChanged)
{
    CDeviceManager* const pManager = CDeviceManager::GetInstance();
    pManager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    pManager->PushStates();
    pManager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    pManager->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_ADD);
    pManager->PushStates();
    pManager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
    pManager->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    pManager->PopStates();

    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_ZERO), DeviceRenderState(D3DRS_SRCBLEND));
    DWORD value = 0;
    Device()->GetSamplerState(1, D3DSAMP_MINFILTER, &value);
    EXPECT_EQ(static_cast<DWORD>(D3DTEXF_POINT), value);
    Device()->GetTextureStageState(2, D3DTSS_COLOROP, &value);
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_ADD), value);

    pManager->PopStates();
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_SRCALPHA), DeviceRenderState(D3DRS_SRCBLEND));
    Device()->GetTextureStageState(2, D3DTSS_COLOROP, &value);
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_DISABLE), value);
}
