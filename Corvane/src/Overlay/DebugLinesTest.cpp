// The calls the debug lines make on a recording device: their chunks, their colour, their states
// and that the device manager's world transform stays the owner's. (DebugInfoDrawTest draws them.)
#include "Engine/Overlay/DebugLines.h"

#include "Engine/Graphics/DeviceManager.h"
#include "RecordingDevice.h"
#include "ScopedManagerDevice.h"

#include <gtest/gtest.h>

namespace
{
class DebugLinesCalls : public ::testing::Test
{
protected:
    void Fill(size_t points)
    {
        const float point[3] = {1, 2, 3};
        for (size_t i = 0; i + 1 < points; i += 2)
            lines.AddLine(point, point);
        if (points % 2)
            lines.GetPoints().push_back({1, 2, 3});
    }

    std::vector<uint64_t> DrawnLineCounts() const
    {
        std::vector<uint64_t> counts;
        for (const SDeviceCall& call : device.GetCallsOf("DrawPrimitiveUP"))
        {
            EXPECT_EQ(uint64_t(D3DPT_LINELIST), call.Args[0]);
            EXPECT_EQ(12u, call.Args[3]);
            counts.push_back(call.Args[1]);
        }
        return counts;
    }

    CRecordingDevice device;
    const CScopedManagerDevice scope{&device};
    CDeviceManager& manager = *scope.Manager();
    CDebugLines lines;
};

constexpr float kOrange[4] = {1.0f, 0.5f, 0.0f, 2.0f};
}  // namespace

TEST_F(DebugLinesCalls, DrawInChunksOf16000LinesAndDropAnOddLastPoint)
{
    const struct
    {
        size_t points;
        std::vector<uint64_t> lineCounts;
    } cases[] = {
        {0, {}},
        {2, {1}},
        {3, {1}},
        {32000, {16000}},
        {64001, {16000, 16000, 0}},
    };
    for (const auto& c : cases)
    {
        lines.Clear();
        device.ClearCalls();
        Fill(c.points);
        EXPECT_EQ(c.points, lines.GetPointCount());
        lines.Draw(kOrange);
        EXPECT_EQ(c.lineCounts, DrawnLineCounts()) << c.points;
        EXPECT_EQ(0u, manager.GetStateLevel()) << c.points;
    }
}

TEST_F(DebugLinesCalls, DrawInTheTextureFactorColourAndPutTheStatesBack)
{
    const float point[3] = {0, 0, 0};
    lines.AddLine(point, point);
    D3DXMATRIX owners;
    D3DXMatrixTranslation(&owners, 5, 6, 7);
    manager.SetTransform(D3DTS_WORLD, &owners);
    device.ClearCalls();

    lines.Draw(kOrange);

    // Alpha 255 (2 is above 1), red 255, green 128, blue 0.
    bool sawFactor = false;
    for (const SDeviceCall& call : device.GetCallsOf("SetRenderState"))
        sawFactor |= call.Args[0] == D3DRS_TEXTUREFACTOR && call.Args[1] == 0xFFFF8000u;
    EXPECT_TRUE(sawFactor);
    EXPECT_EQ(uint64_t(D3DFVF_XYZ), device.GetCallsOf("SetFVF").at(0).Args[0]);
    // The identity goes to the device alone; the cache keeps the owner's matrix.
    const std::vector<SDeviceCall> transforms = device.GetCallsOf("SetTransform");
    ASSERT_EQ(1u, transforms.size());
    EXPECT_EQ(CRecordingDevice::FloatBits(1.0f), transforms[0].Args[1]);
    EXPECT_EQ(CRecordingDevice::FloatBits(0.0f), transforms[0].Args[13]);
    EXPECT_EQ(5.0f, manager.GetTransform(D3DTS_WORLD)->_41);
    EXPECT_EQ(0u, device.CountCalls("SetVertexShader"));
    // Every state changed for the lines is back at its device default.
    EXPECT_EQ(DWORD(TRUE), device.GetStoredRenderState(D3DRS_LIGHTING));
    EXPECT_EQ(0xFFFFFFFFu, device.GetStoredRenderState(D3DRS_TEXTUREFACTOR));
    EXPECT_EQ(DWORD(D3DTOP_MODULATE), device.GetStoredTextureStageState(0, D3DTSS_COLOROP));
}
