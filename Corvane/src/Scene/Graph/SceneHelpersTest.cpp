/*
 * Checks the breadth-first object listing, the two kinds of default material, setting and getting
 * Lua globals, and the tuned overlay drawn on the test device and read back from its back buffer.
 */
#include "Engine/Effects/LuaGlobals.h"
#include "Engine/Effects/Material.h"
#include "Engine/Scene/Graph/SceneHelpers.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Tuning/TuningControl.h"

#include "TestDevice.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Carries only what the listing walks through, the children, plus a name to print the order.
struct SNode
{
    std::string strName;
    std::vector<SNode*> Children;
    const std::vector<SNode*>& GetChildren() const { return Children; }
};

TEST(SceneHelpers, ObjectTreeIsListedBreadthFirst)
{
    SNode c{"c", {}}, d{"d", {}}, e{"e", {}}, f{"f", {}};
    SNode a{"a", {&c, &d}};
    SNode b{"b", {&e}};
    e.Children = {&f};
    SNode root{"root", {&a, &b}};
    std::vector<SNode*> objects;
    // The return is the size of the whole list: root and all six below it.
    EXPECT_EQ(7u, CollectObjectTree(&root, objects));
    std::string order;
    for (const SNode* node : objects)
        order += node->strName + " ";
    EXPECT_EQ("root a b c d e f ", order);

    // The count includes the entry that was already in the list: b, a, c, d, e and f.
    std::vector<SNode*> started{&b};
    // b's subtree (e, f) joins because b was listed first and is visited too.
    EXPECT_EQ(6u, CollectObjectTree(&a, started));
}

TEST(SceneHelpers, DefaultMaterials)
{
    // A default-constructed Material is white and two-sided. CreateDefaultMaterial, checked below,
    // zeroes every colour and the power instead.
    const Material engineMade;
    EXPECT_EQ(1.0f, engineMade.GetDeviceMaterial().Diffuse.r);
    EXPECT_EQ(1.0f, engineMade.GetDeviceMaterial().Ambient.a);
    EXPECT_EQ(0.0f, engineMade.GetDeviceMaterial().Specular.g);
    EXPECT_TRUE(engineMade.IsTwoSided());
    EXPECT_EQ("", engineMade.GetName());

    const std::unique_ptr<Material> zero = CreateDefaultMaterial();
    const D3DMATERIAL9& material = zero->GetDeviceMaterial();
    for (const D3DCOLORVALUE& colour : {material.Diffuse, material.Ambient, material.Specular, material.Emissive})
        EXPECT_EQ(0.0f, colour.r + colour.g + colour.b + colour.a);
    EXPECT_EQ(0.0f, material.Power);
}

TEST(SceneHelpers, LuaGlobalsRoundTrip)
{
    lua_State* state = luaL_newstate();
    ASSERT_NE(nullptr, state);
    lua_pushnumber(state, 42.5);
    LuaSetGlobal(state, "depth");
    EXPECT_EQ(0, lua_gettop(state)) << "the value is popped";
    // 42.5 × 2 = 85, read back through the global set just before.
    ASSERT_EQ(0, luaL_dostring(state, "copy = depth * 2"));
    LuaGetGlobal(state, "copy");
    EXPECT_EQ(85.0, lua_tonumber(state, -1));
    lua_close(state);
}

class OverlayElement : public CTestDeviceFixture
{
protected:
    // A 4 × 4 texture with every texel 0xFFFF0000, opaque red in A8R8G8B8. Rows are found through
    // Pitch, which can be wider than 4 × 4 bytes.
    ComRef<IDirect3DTexture9> MakeRedTexture()
    {
        ComRef<IDirect3DTexture9> texture;
        Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        D3DLOCKED_RECT locked;
        texture->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0xFFFF0000;
        texture->UnlockRect(0);
        return texture;
    }

    // Each draw first clears to opaque black, so no earlier frame's pixels remain in the image
    // read back.
    CTestImage Draw(TuningControl& tuning, IDirect3DTexture9* texture, const std::string& name)
    {
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        Device()->BeginScene();
        DrawOverlayElement(tuning, texture, name);
        Device()->EndScene();
        return TestDevice().ReadBackBuffer();
    }
};

TEST_F(OverlayElement, PlacedAndSwitchedByTuningParameters)
{
    TuningControl tuning;
    const ComRef<IDirect3DTexture9> red = MakeRedTexture();
    ASSERT_TRUE(red);
    IDirect3DTexture9* const texture = red.Get();

    // Enable starts at zero, so only that parameter is created and nothing is drawn.
    CTestImage image = Draw(tuning, texture, "Debug.Shadow");
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_TRUE(tuning.HasParameter("Debug.Shadow.Enable"));
    EXPECT_FALSE(tuning.HasParameter("Debug.Shadow.X")) << "nothing more while switched off";
    EXPECT_EQ(0x000000u, image.Pixel(220, 100) & 0xFFFFFF);

    *tuning.GetValuePointer("Debug.Shadow.Enable") = 1.0f;
    // The trailing dot reaches the same parameters as the name without it.
    image = Draw(tuning, texture, "Debug.Shadow.");
    EXPECT_EQ(200.0f, *tuning.GetValuePointer("Debug.Shadow.X"));
    EXPECT_EQ(255.0f, *tuning.GetValuePointer("Debug.Shadow.Alpha"));
    // (220, 100) lies inside the default rectangle from 200 to 500 across and 10 to 310 down;
    // (100, 100) lies left of it.
    EXPECT_EQ(0xFF0000u, image.Pixel(220, 100) & 0xFFFFFF) << "the default place";
    EXPECT_EQ(0x000000u, image.Pixel(100, 100) & 0xFFFFFF);

    *tuning.GetValuePointer("Debug.Shadow.X") = 10.7f;
    *tuning.GetValuePointer("Debug.Shadow.Width") = 20.0f;
    *tuning.GetValuePointer("Debug.Shadow.Height") = 20.0f;
    image = Draw(tuning, texture, "Debug.Shadow");
    // X 10.7 truncates to 10, and with width and height 20 the rectangle covers 10 to 30 across
    // and 10 to 30 down: (15, 20) is red, while (35, 20) and the old place are black.
    EXPECT_EQ(0xFF0000u, image.Pixel(15, 20) & 0xFFFFFF);
    EXPECT_EQ(0x000000u, image.Pixel(35, 20) & 0xFFFFFF);
    EXPECT_EQ(0x000000u, image.Pixel(220, 100) & 0xFFFFFF);
}
}  // namespace
