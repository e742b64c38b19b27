/*
 * Checks the adapter choice against stored CurMonitor texts, and the conversion of caps,
 * identifier and memory into facts.
 */
#include "GraphicsHardware.h"

#include <gtest/gtest.h>

TEST(GraphicsHardware, MemoryOfTheStoredMonitorWhenItExists)
{
    const struct
    {
        bool stored;
        const char* text;
        UINT adapterCount;
        UINT adapter;
    } cases[] = {
        {true, "2: 1", 2, 1},  {true, "2: 2", 2, 0},   {true, "2: 9", 3, 0}, {true, "2: -1", 3, 0},
        {true, "2:1", 2, 1},   {true, "2: x", 2, 0},   {true, "2", 2, 0},    {true, "", 2, 0},
        {false, "2: 1", 2, 0}, {true, "2: 0", 0, 0},
    };
    // The rows cover an index at or past the adapter count, a negative index, no blank after the
    // colon, text where the number should be, texts too short, nothing stored and no adapters.
    // Only the first and fifth rows name a real adapter.
    for (const auto& c : cases)
        EXPECT_EQ(c.adapter, ChooseMemoryAdapter(c.stored, c.text, c.adapterCount)) << c.text;
}

TEST(GraphicsHardware, FactsFromCapsIdentityAndMemory)
{
    D3DCAPS9 caps = {};
    caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
    D3DADAPTER_IDENTIFIER9 identifier = {};
    identifier.VendorId = kVendorAti;
    const GraphicsHardwareFacts facts = MakeHardwareFacts(caps, identifier, (256u << 20) + 12345u);
    EXPECT_EQ(256u, facts.videoMemoryMiB);
    EXPECT_EQ(14u, facts.pixelShaderVersion);
    EXPECT_EQ(kVendorAti, facts.vendorId);

    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    EXPECT_EQ(30u, MakeHardwareFacts(caps, identifier, 0).pixelShaderVersion);
    // Just under 1 MiB rounds down to 0, and empty caps and identifier are accepted.
    EXPECT_EQ(0u, MakeHardwareFacts({}, {}, (1u << 20) - 1).videoMemoryMiB);
}
