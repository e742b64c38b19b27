// Transforms with the depth bias, cached lights and clip plane 0 of the device manager.
#include "Engine/Graphics/DeviceManager.h"

#include "RecordingDevice.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class DeviceManagerTransforms : public ::testing::Test
{
protected:
    // Each test starts with the manager bound to a recording device, so every call the manager
    // makes can be counted and its arguments read back.
    void SetUp() override
    {
        m_Manager.SetDevice(&m_Device);
    }

    // The matrix of the last SetTransform call the device received for the type.
    D3DXMATRIX LastDeviceTransform(D3DTRANSFORMSTATETYPE type) const
    {
        // Scans all recorded calls and keeps the last one that matches. Args[0] is the type and
        // Args[1] to Args[16] hold the matrix floats as bits, row by row.
        D3DXMATRIX matrix;
        for (const SDeviceCall& call : m_Device.GetCallsOf("SetTransform"))
            if (call.Args[0] == static_cast<uint64_t>(type))
                for (int i = 0; i < 16; ++i)
                    matrix.m[i / 4][i % 4] = CRecordingDevice::BitsFloat(call.Args[1 + i]);
        return matrix;
    }

    // The plane of the last SetClipPlane call.
    D3DXPLANE LastDevicePlane() const
    {
        // Needs at least one recorded SetClipPlane call. Args[0] is the index and Args[1] to
        // Args[4] hold the plane.
        const std::vector<SDeviceCall> calls = m_Device.GetCallsOf("SetClipPlane");
        const SDeviceCall& call = calls.back();
        return D3DXPLANE(CRecordingDevice::BitsFloat(call.Args[1]), CRecordingDevice::BitsFloat(call.Args[2]),
                         CRecordingDevice::BitsFloat(call.Args[3]), CRecordingDevice::BitsFloat(call.Args[4]));
    }

    CRecordingDevice m_Device;
    CDeviceManager m_Manager;
};

D3DXMATRIX Projection(float zn, float zf)
{
    D3DXMATRIX projection;
    // Field of view and aspect are fixed, so a biased matrix differs only in its near and far
    // planes and the expected one can be built directly.
    D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 1.25f, zn, zf);
    return projection;
}

bool NearlyEqual(const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    // A tolerance of 1e-4 per element absorbs the rounding in BiasProjection's atan and divisions.
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i / 4][i % 4] - b.m[i / 4][i % 4]) > 1e-4f)
            return false;
    return true;
}
}

TEST_F(DeviceManagerTransforms, DepthBiasPushesTheNearPlaneOut)
{
    const D3DXMATRIX projection = Projection(1.0f, 1000.0f);
    m_Manager.SetTransform(D3DTS_PROJECTION, &projection);
    EXPECT_TRUE(NearlyEqual(projection, LastDeviceTransform(D3DTS_PROJECTION)));

    // A bias of 0.01 takes the near plane from 1 to 1.01 and keeps the far plane at 1000.
    m_Manager.SetDepthBias(0.01f);
    EXPECT_TRUE(NearlyEqual(Projection(1.01f, 1000.0f), LastDeviceTransform(D3DTS_PROJECTION)));
    EXPECT_TRUE(NearlyEqual(projection, *static_cast<const D3DXMATRIX*>(m_Manager.GetTransform(D3DTS_PROJECTION))))
        << "the slot keeps the projection as given";

    // The same bias again, or one within the float epsilon, changes nothing.
    const size_t calls = m_Device.CountCalls("SetTransform");
    m_Manager.SetDepthBias(0.01f);
    EXPECT_EQ(calls, m_Device.CountCalls("SetTransform"));

    // 1e-7 differs from 0.01 by more than FLT_EPSILON, so it is stored. It is also below
    // FLT_EPSILON, so no bias is applied and the plain projection is sent.
    m_Manager.SetDepthBias(1e-7f);
    EXPECT_TRUE(NearlyEqual(projection, LastDeviceTransform(D3DTS_PROJECTION))) << "a bias below epsilon is none";
}

TEST_F(DeviceManagerTransforms, EachTypeHasItsSlotAndOthersShareOne)
{
    struct SCase
    {
        D3DTRANSFORMSTATETYPE eType;
        float fMark;
    };
    // Each of these types has its own slot; D3DTS_WORLD is D3DTS_WORLDMATRIX(0). Each matrix
    // carries a distinct scale in _11, so a read shows which slot it came from.
    const SCase cases[] = {
        {D3DTS_VIEW, 2.0f},     {D3DTS_TEXTURE0, 3.0f}, {D3DTS_TEXTURE7, 4.0f},
        {D3DTS_WORLD, 5.0f},    {D3DTS_WORLDMATRIX(3), 6.0f},
    };
    for (const SCase& c : cases)
    {
        D3DXMATRIX matrix;
        D3DXMatrixScaling(&matrix, c.fMark, c.fMark, c.fMark);
        m_Manager.SetTransform(c.eType, &matrix);
    }
    for (const SCase& c : cases)
        EXPECT_EQ(c.fMark, m_Manager.GetTransform(c.eType)->_11) << c.eType;

    D3DXMATRIX other;
    D3DXMatrixScaling(&other, 7.0f, 7.0f, 7.0f);
    // WORLDMATRIX(4) and WORLDMATRIX(200) both fall to the shared slot, so reading 200 returns the
    // matrix set for 4.
    m_Manager.SetTransform(D3DTS_WORLDMATRIX(4), &other);
    EXPECT_EQ(7.0f, m_Manager.GetTransform(D3DTS_WORLDMATRIX(200))->_11);
    EXPECT_TRUE(NearlyEqual(other, LastDeviceTransform(D3DTS_WORLDMATRIX(4)))) << "still set on the device";
}

TEST_F(DeviceManagerTransforms, LightEnableIsCachedAndFailuresChangeNothing)
{
    EXPECT_EQ(S_OK, m_Manager.LightEnable(2, TRUE));
    // The second enable matches the cache and makes no device call.
    EXPECT_EQ(S_OK, m_Manager.LightEnable(2, TRUE));
    EXPECT_EQ(1u, m_Device.CountCalls("LightEnable"));
    EXPECT_EQ(1, m_Manager.GetEnabledLightCount());

    // The device rejects every LightEnable until ClearResults.
    m_Device.SetResult("LightEnable", D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Manager.LightEnable(2, FALSE));
    // The failed disable leaves both the cached flag and the count as they were.
    EXPECT_TRUE(m_Manager.IsLightEnabled(2));
    EXPECT_EQ(1, m_Manager.GetEnabledLightCount());

    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse.r = 0.5f;
    m_Device.SetResult("SetLight", D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Manager.SetLight(5, &light));
    D3DLIGHT9 stored{};
    EXPECT_EQ(E_FAIL, m_Manager.GetLight(5, &stored)) << "light 5 is not enabled";
    // D3DLIGHT_POINT is the record the table held before any SetLight was accepted.
    EXPECT_EQ(D3DLIGHT_POINT, stored.Type) << "the failed SetLight left the table as it was";

    m_Device.ClearResults();
    EXPECT_EQ(S_OK, m_Manager.SetLight(5, &light));
    EXPECT_EQ(E_FAIL, m_Manager.GetLight(5, &stored));
    EXPECT_EQ(0.5f, stored.Diffuse.r) << "the record is copied out even when disabled";
    // Light 2 is still enabled from the first call, so GetLight succeeds for it.
    EXPECT_EQ(S_OK, m_Manager.GetLight(2, &stored));
}

TEST_F(DeviceManagerTransforms, DisabledClipPlaneMakesNoCall)
{
    const float plane[4] = {0, 1, 0, -2};
    m_Manager.SetClipPlane(0, plane);
    // Dropping the SetClipPlane call means only the three calls below are counted. ClipPlaneEnable
    // was never set, so each of them returns before touching the device, GetVertexShader included.
    m_Device.ClearCalls();
    EXPECT_FALSE(m_Manager.UpdateClipPlane());
    m_Manager.SetClipPlaneInClipSpace();
    m_Manager.SetClipPlaneInWorldSpace();
    EXPECT_EQ(0u, m_Device.GetCalls().size());
}

TEST_F(DeviceManagerTransforms, ClipPlaneFollowsTheBoundShader)
{
    D3DXMATRIX view;
    const D3DXVECTOR3 eye(0, 5, -10), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    const D3DXMATRIX projection = Projection(1.0f, 100.0f);
    m_Manager.SetTransform(D3DTS_VIEW, &view);
    m_Manager.SetTransform(D3DTS_PROJECTION, &projection);
    const D3DXPLANE world(0, 1, 0, -2);
    // The world plane is y = 2.
    m_Manager.SetClipPlane(0, world);
    m_Manager.SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);

    CFakeVertexShader shader;
    m_Device.SetVertexShader(&shader);
    // SetClipPlane does not touch the world-plane flag, so the manager still takes the device to
    // hold a world plane, and the switch reports true.
    EXPECT_TRUE(m_Manager.UpdateClipPlane()) << "the device held the world plane until now";
    EXPECT_FALSE(m_Manager.UpdateClipPlane()) << "a second shader draw in a row";
    // A count of 1 means both UpdateClipPlane calls released the reference that GetVertexShader
    // added.
    EXPECT_EQ(1u, shader.GetReferenceCount()) << "the reference GetVertexShader gave is released";

    // A point on the world plane lies on the clip-space plane once transformed.
    const D3DXVECTOR3 onPlane(3, 2, 7);
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    D3DXVECTOR4 clip;
    // (3, 2, 7) has y = 2, so it lies on the world plane. D3DXVec3Transform takes w as 1 and gives
    // homogeneous clip coordinates, whose 4D dot with the clip-space plane should be about 0.
    D3DXVec3Transform(&clip, &onPlane, &viewProjection);
    const D3DXPLANE clipPlane = LastDevicePlane();
    EXPECT_NEAR(0.0f, D3DXPlaneDot(&clipPlane, &clip), 1e-3f);

    m_Device.SetVertexShader(nullptr);
    // With no shader bound, the world plane goes back to the device unchanged.
    EXPECT_FALSE(m_Manager.UpdateClipPlane());
    const D3DXPLANE worldOnDevice = LastDevicePlane();
    EXPECT_EQ(world, worldOnDevice);
    m_Device.SetVertexShader(&shader);
    EXPECT_TRUE(m_Manager.UpdateClipPlane()) << "the first shader draw after one without";
}

TEST_F(DeviceManagerTransforms, ClipSpacePlaneIsRecomputedOnlyAfterAChange)
{
    const D3DXMATRIX projection = Projection(1.0f, 100.0f);
    m_Manager.SetTransform(D3DTS_PROJECTION, &projection);
    const float plane[4] = {0, 0, 1, -5};
    m_Manager.SetClipPlane(0, plane);
    // The SetTransform and SetClipPlane calls marked the plane dirty, so the first call recomputes
    // it and the second finds nothing to do.
    EXPECT_TRUE(m_Manager.TransformClipPlane());
    EXPECT_FALSE(m_Manager.TransformClipPlane());

    D3DXMATRIX view;
    D3DXMatrixTranslation(&view, 0, 0, 3);
    m_Manager.SetTransform(D3DTS_VIEW, &view);
    // A view change marks the plane dirty again.
    EXPECT_TRUE(m_Manager.TransformClipPlane());
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 1, 0, 0);
    m_Manager.SetTransform(D3DTS_WORLD, &world);
    EXPECT_FALSE(m_Manager.TransformClipPlane()) << "the world matrix does not move the plane";
}

// On a real device: what reaches the device and what the cache keeps from it.
class DeviceManagerTransformsOnDevice : public CTestDeviceFixture
{
};

TEST_F(DeviceManagerTransformsOnDevice, TransformsLightsAndClipPlaneReachTheDevice)
{
    // The test relies on the singleton manager driving the fixture's device, so results are read
    // back from Direct3D itself.
    CDeviceManager* const pManager = CDeviceManager::GetInstance();
    D3DXMATRIX world;
    D3DXMatrixRotationY(&world, 0.5f);
    ASSERT_EQ(S_OK, pManager->SetTransform(D3DTS_WORLD, &world));
    D3DXMATRIX onDevice;
    Device()->GetTransform(D3DTS_WORLD, &onDevice);
    EXPECT_EQ(world, onDevice);

    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = D3DXVECTOR3(0, -1, 0);
    light.Diffuse.g = 1.0f;
    ASSERT_EQ(S_OK, pManager->SetLight(1, &light));
    ASSERT_EQ(S_OK, pManager->LightEnable(1, TRUE));
    BOOL enabled = FALSE;
    Device()->GetLightEnable(1, &enabled);
    EXPECT_TRUE(enabled);

    // Switched off behind the manager's back: the cached enable makes no call to switch it on.
    Device()->LightEnable(1, FALSE);
    // The cache still says enabled, so the manager returns S_OK without calling the device and the
    // light stays off.
    EXPECT_EQ(S_OK, pManager->LightEnable(1, TRUE));
    Device()->GetLightEnable(1, &enabled);
    EXPECT_FALSE(enabled);

    const float plane[4] = {1, 0, 0, 4};
    ASSERT_EQ(S_OK, pManager->SetClipPlane(0, plane));
    float devicePlane[4] = {};
    Device()->GetClipPlane(0, devicePlane);
    // A read-back d of 4 shows the plane reached plane 0 of the device as given.
    EXPECT_EQ(4.0f, devicePlane[3]);
}
