/*
 * Tests for the free-fly controlled camera and the orbit (round) camera. Most tests drive a camera
 * through a scripted ICameraInput and a fake mouse device installed as the CMouseDevice instance.
 * Each tick queues one mouse movement and then calls Update, so key state, cursor and mouse totals
 * are fixed before the camera reads them. Other groups check the ten-record states file byte by
 * byte, the process-wide instance and its file in the user's folder, and real keys injected
 * through the system into a focused window of the test thread.
 */
#include "Engine/Input/CameraInput.h"
#include "Engine/Scene/Camera/ControlledCamera.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Input/MouseDevice.h"
#include "Engine/Scene/Camera/RoundControlledCamera.h"
#include "Engine/Scene/Graph/Scene.h"

#include "FakeMouseDevice.h"
#include "LogCapture.h"
#include "ScopedManagerDevice.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace
{
// Same bit convention as Win32 GetKeyState: the high bit means held down, and the low bit means
// toggled, as for caps lock.
constexpr SHORT kDown = static_cast<SHORT>(0x8000);
constexpr SHORT kToggled = 0x0001;

// Keys, cursor and window as a test sets them.
class CScriptedInput : public ICameraInput
{
public:
    // A key missing from the map reads as 0, so it is up and not toggled.
    SHORT GetKeyState(int virtualKey) const override
    {
        const auto key = Keys.find(virtualKey);
        return key == Keys.end() ? 0 : key->second;
    }
    // Always succeeds, so the camera never takes the no-cursor path.
    bool GetCursorPos(POINT& point) const override
    {
        point = Cursor;
        return true;
    }
    // Moves the scripted cursor, so a camera that pins or restores the cursor shows it in Cursor.
    void SetCursorPos(int x, int y) override
    {
        Cursor = {x, y};
        ++SetCursorCalls;
    }
    void ShowCursor(bool show) override { CursorShown = show; }
    // Ignores the handle, so every window the camera asks about has the same rect.
    bool GetWindowRect(HWND, RECT& rect) const override
    {
        rect = Window;
        return true;
    }

    // Sets only the down bit; Release erases the entry, clearing any toggled bit as well.
    void Press(int virtualKey) { Keys[virtualKey] = kDown; }
    void Release(int virtualKey) { Keys.erase(virtualKey); }

    std::map<int, SHORT> Keys;
    POINT Cursor = {100, 100};
    RECT Window = {0, 0, 640, 480};
    int SetCursorCalls = 0;
    bool CursorShown = true;
};

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 offset = a - b;
    return D3DXVec3Length(&offset);
}

// Compares all 16 elements with an absolute tolerance of 1e-6, enough for rotations rebuilt from
// saved floats.
bool MatricesNear(const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    for (int i = 0; i < 16; ++i)
    {
        if (std::fabs(a[i] - b[i]) > 1e-6f)
            return false;
    }
    return true;
}

D3DXMATRIX RotationY(float angle)
{
    D3DXMATRIX rotation;
    D3DXMatrixRotationY(&rotation, angle);
    return rotation;
}

// A free-fly camera on scripted input and a scripted mouse, saving no states file of its own.
class ControlledCameraTest : public ::testing::Test
{
protected:
    // The fake mouse must be the instance before any Update runs. Saving is turned off so no
    // states file is written when the camera is destroyed. With the default rect 0..640 x 0..480,
    // the cursor at (100, 100) starts inside the window.
    void SetUp() override
    {
        CMouseDevice::ReplaceInstance(std::make_unique<CMouseDevice>(&m_Mouse));
        m_Camera.SetInput(&m_Input);
        m_Camera.SetSaveStates(false);
        m_Camera.SetWindow(GetDesktopWindow());
    }
    // The instance refers to m_Mouse, which is destroyed after TearDown, so the instance is
    // dropped first.
    void TearDown() override { CMouseDevice::ReplaceInstance(nullptr); }

    // One timer tick with the mouse moved by (x, y, wheel).
    void Tick(LONG x = 0, LONG y = 0, LONG wheel = 0)
    {
        // Queued before Update so that this same tick reads the movement.
        m_Mouse.QueueMovement(x, y, wheel);
        m_Camera.Update();
    }

    // Declared before m_Camera, so the mouse and the input outlive the camera that points at them.
    CFakeMouseDevice m_Mouse;
    CScriptedInput m_Input;
    CControlledCamera m_Camera;
};
}  // namespace

// Position, Centre and LookDirection take 12 bytes each; the 4x4 float Orientation runs from 36 to
// 100; Unused takes 8 bytes; bValid sits at 108, followed by four floats. The record is therefore
// 124 + 4 = 128 bytes.
TEST(ControlledCameraState, RecordLayoutIsTheFileFormat)
{
    EXPECT_EQ(offsetof(ControlledCameraState, Position), 0u);
    EXPECT_EQ(offsetof(ControlledCameraState, Centre), 12u);
    EXPECT_EQ(offsetof(ControlledCameraState, LookDirection), 24u);
    EXPECT_EQ(offsetof(ControlledCameraState, Orientation), 36u);
    EXPECT_EQ(offsetof(ControlledCameraState, Unused), 100u);
    EXPECT_EQ(offsetof(ControlledCameraState, bValid), 108u);
    EXPECT_EQ(offsetof(ControlledCameraState, fFarPlane), 112u);
    EXPECT_EQ(offsetof(ControlledCameraState, fNearPlane), 116u);
    EXPECT_EQ(offsetof(ControlledCameraState, fFieldOfView), 120u);
    EXPECT_EQ(offsetof(ControlledCameraState, fRoll), 124u);
}

TEST_F(ControlledCameraTest, StatesFileHoldsTenRecordsAndReadsBack)
{
    const CTestFolder folder("CameraStates");
    const std::string path = folder.GetPath() + "\\ControlledCameraStates.bin";
    m_Camera.SetPosition(D3DXVECTOR3(1, 2, 3));
    m_Camera.SetOrientation(RotationY(0.5f));
    m_Camera.SetFieldOfView(0.5f);
    m_Camera.SaveState(3);
    ASSERT_TRUE(m_Camera.SaveStates(path));

    const std::string bytes = ReadFileBytes(path);
    // Ten records of 128 bytes each; record 3 starts at byte 384.
    ASSERT_EQ(bytes.size(), 1280u);
    const char* const record3 = bytes.data() + 3 * 128;
    EXPECT_EQ(record3[108], 1) << "valid";
    EXPECT_EQ(bytes[108], 0) << "record 0 is empty";
    float fieldOfView = 0;
    std::memcpy(&fieldOfView, record3 + 120, sizeof(fieldOfView));
    EXPECT_FLOAT_EQ(fieldOfView, 0.5f);
    float farPlane = 0;
    std::memcpy(&farPlane, record3 + 112, sizeof(farPlane));
    // The far plane stored with the state is the camera's current one, 70000 here, even though it
    // was never set.
    EXPECT_FLOAT_EQ(farPlane, 70000.0f);

    CControlledCamera reader;
    reader.SetSaveStates(false);
    ASSERT_TRUE(reader.LoadStates(path));
    // Compares the whole record, so every loaded byte matches the saved one.
    EXPECT_EQ(std::memcmp(&reader.GetState(3), &m_Camera.GetState(3), sizeof(ControlledCameraState)), 0);
    reader.RestoreState(3);
    EXPECT_EQ(reader.GetPosition(), D3DXVECTOR3(1, 2, 3));
    EXPECT_TRUE(MatricesNear(reader.GetOrientation(), RotationY(0.5f)));
    EXPECT_FLOAT_EQ(reader.GetFieldOfView(), 0.5f);
    EXPECT_TRUE(reader.IsStateRestored());
}

// Each case loads into a reader that already holds record 4. Every case expects record 4 to be
// gone afterwards, so a load drops earlier states even when it fails. A short file keeps only its
// complete records. A file with an extra byte still loads all ten records but reports failure.
TEST_F(ControlledCameraTest, IncompleteOrDamagedStatesFilesAreNotASuccess)
{
    const CTestFolder folder("CameraStatesBad");
    m_Camera.SaveState(0);
    m_Camera.SaveState(1);
    m_Camera.SaveState(5);
    const std::string whole = folder.GetPath() + "\\whole.bin";
    ASSERT_TRUE(m_Camera.SaveStates(whole));
    const std::string bytes = ReadFileBytes(whole);

    std::string damaged = bytes;
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    // Offset 5 * 128 = 640 is the first float of record 5's Position. That record is rejected and
    // logged while the others load.
    std::memcpy(&damaged[5 * 128], &notANumber, sizeof(notANumber));
    const struct
    {
        const char* name;
        std::string bytes;
        bool expected;
        std::vector<bool> valid;
    } cases[] = {
        {"whole file", bytes, true, {true, true, false, false, false, true}},
        {"two and a half records", bytes.substr(0, 300), false, {true, true, false, false, false, false}},
        {"empty", "", false, {false, false, false, false, false, false}},
        {"longer than ten records", bytes + "x", false, {true, true, false, false, false, true}},
        {"a record with no number", damaged, false, {true, true, false, false, false, false}},
    };
    for (const auto& test : cases)
    {
        // A fresh capture for each case, so the check below sees only this load's messages.
        CLogCapture log;
        // The same file name is rewritten for each case.
        const std::string path = folder.WriteFile("states.bin", test.bytes);
        CControlledCamera reader;
        reader.SetSaveStates(false);
        reader.SaveState(4);
        EXPECT_EQ(reader.LoadStates(path), test.expected) << test.name;
        for (uint32_t i = 0; i < test.valid.size(); ++i)
            EXPECT_EQ(reader.GetState(i).bValid != 0, test.valid[i]) << test.name << ", record " << i;
        // Only the damaged case logs the error naming record 5.
        EXPECT_EQ(log.Contains("Error: camera state 5 in"), test.bytes == damaged) << test.name << log.Text();
    }

    CControlledCamera reader;
    reader.SetSaveStates(false);
    // Both a missing file and a path in a folder that does not exist give false rather than an
    // exception.
    EXPECT_FALSE(reader.LoadStates(folder.GetPath() + "\\missing.bin"));
    EXPECT_FALSE(m_Camera.SaveStates(folder.GetPath() + "\\no such folder\\states.bin"));
}

// Ctrl with a digit saves the state, the digit alone restores it, and Shift with the digit forgets
// it.
TEST_F(ControlledCameraTest, DigitKeysSaveForgetAndRestoreStates)
{
    m_Camera.SetPosition(D3DXVECTOR3(10, 20, 30));
    m_Input.Press(VK_CONTROL);
    m_Input.Press('3');
    Tick();
    m_Input.Release(VK_CONTROL);
    m_Input.Release('3');
    EXPECT_TRUE(m_Camera.GetState(3).bValid);

    m_Camera.SetPosition(D3DXVECTOR3(0, 0, 0));
    m_Camera.SetOrientation(RotationY(1.0f));
    m_Input.Press('3');
    Tick();
    m_Input.Release('3');
    EXPECT_EQ(m_Camera.GetPosition(), D3DXVECTOR3(10, 20, 30));
    // State 3 was saved before any orientation was set, so restoring it brings back the identity
    // rotation.
    EXPECT_TRUE(MatricesNear(m_Camera.GetOrientation(), RotationY(0)));

    m_Input.Press(VK_SHIFT);
    m_Input.Press('3');
    Tick();
    m_Input.Release(VK_SHIFT);
    EXPECT_FALSE(m_Camera.GetState(3).bValid);
    m_Camera.SetPosition(D3DXVECTOR3(5, 5, 5));
    // The '3' key is still held here, so this tick asks to restore the forgotten state and must
    // leave the position alone.
    Tick();
    EXPECT_EQ(m_Camera.GetPosition(), D3DXVECTOR3(5, 5, 5)) << "a forgotten state restores nothing";
}

// Restoring applies the saved field of view but keeps the current near plane (7), while the record
// still holds the near plane of 2 it was saved with. A saved field of view of 0 is not applied.
TEST_F(ControlledCameraTest, RestoreKeepsNearAndFarAndIgnoresAnEmptyFieldOfView)
{
    m_Camera.SetFieldOfView(0.5f);
    m_Camera.SaveState(2);
    m_Camera.SetFieldOfView(0.9f);
    m_Camera.SetNearPlane(7);
    m_Camera.RestoreState(2);
    EXPECT_FLOAT_EQ(m_Camera.GetFieldOfView(), 0.5f);
    EXPECT_FLOAT_EQ(m_Camera.GetNearPlane(), 7.0f);
    EXPECT_FLOAT_EQ(m_Camera.GetState(2).fNearPlane, 2.0f);

    m_Camera.SetFieldOfView(0.0f);
    m_Camera.SaveState(6);
    m_Camera.SetFieldOfView(0.9f);
    m_Camera.RestoreState(6);
    EXPECT_FLOAT_EQ(m_Camera.GetFieldOfView(), 0.9f);
}

// One tick with one key moves 40 units. Caps lock cuts this to a fifth, so 40 becomes 8. One wheel
// notch (120) gives 240 forward, replacing the back key's -40. End and Insert cancel each other,
// while for forward/back and left/right one key wins.
TEST_F(ControlledCameraTest, KeysMoveTheCamera)
{
    const struct
    {
        const char* name;
        std::vector<int> keys;
        bool capsLock;
        LONG wheel;
        D3DXVECTOR3 expected;
    } cases[] = {
        {"forward", {VK_UP}, false, 0, {0, 0, 40}},
        {"back", {VK_DOWN}, false, 0, {0, 0, -40}},
        {"forward wins over back", {VK_UP, VK_DOWN}, false, 0, {0, 0, 40}},
        {"left wins over right", {VK_LEFT, VK_RIGHT}, false, 0, {-40, 0, 0}},
        {"right", {VK_RIGHT}, false, 0, {40, 0, 0}},
        {"up and down together", {VK_END, VK_INSERT}, false, 0, {0, 0, 0}},
        {"up", {VK_END}, false, 0, {0, 40, 0}},
        {"caps lock slows every key", {VK_UP, VK_LEFT, VK_INSERT}, true, 0, {-8, -8, 8}},
        {"one wheel notch beats the keys", {VK_DOWN}, false, 120, {0, 0, 240}},
        {"letters do nothing without letter keys", {'W', 'A'}, false, 0, {0, 0, 0}},
    };
    for (const auto& test : cases)
    {
        m_Camera.SetPosition(D3DXVECTOR3(0, 0, 0));
        // Clears the previous case's keys and caps lock before pressing this case's keys.
        m_Input.Keys.clear();
        for (const int key : test.keys)
            m_Input.Press(key);
        if (test.capsLock)
            m_Input.Keys[VK_CAPITAL] = kToggled;
        Tick(0, 0, test.wheel);
        EXPECT_LT(Distance(m_Camera.GetPosition(), test.expected), 1e-3f) << test.name;
    }

    // With letter keys on, W moves forward and R moves up, each by the same 40 as the arrow keys.
    m_Camera.SetLetterKeys(true);
    m_Camera.SetPosition(D3DXVECTOR3(0, 0, 0));
    m_Input.Keys.clear();
    m_Input.Press('W');
    m_Input.Press('R');
    Tick();
    EXPECT_LT(Distance(m_Camera.GetPosition(), D3DXVECTOR3(0, 40, 40)), 1e-3f);
}

TEST_F(ControlledCameraTest, MouseLookStopsShortOfThePolesAndPinsTheCursor)
{
    // The test moves the cursor right by one pixel each tick. The camera puts it back to x = 300,
    // where the look began.
    m_Input.Press(VK_LBUTTON);
    m_Input.Cursor = {300, 200};
    for (int i = 0; i < 50; ++i)
    {
        m_Input.Cursor = {300 + i, 200};
        Tick(0, -200);
    }
    D3DXVECTOR3 forward;
    const D3DXVECTOR3 ahead(0, 0, 1);
    D3DXVec3TransformNormal(&forward, &ahead, &m_Camera.GetOrientation());
    // Fifty ticks of -200 mickeys pitch well past the pole, yet the forward vector stays at least
    // about 0.01 rad from +y.
    EXPECT_LT(std::acos(std::min(1.0f, forward.y)), 0.4f) << "pitched towards straight up";
    EXPECT_GE(std::acos(std::min(1.0f, forward.y)), 0.0099f) << "but never within 0.01 of it";
    EXPECT_EQ(m_Input.Cursor.x, 300) << "the cursor stays where the look began";

    m_Input.Release(VK_LBUTTON);
    // The cursor is moved after release; the camera puts it back to (300, 200).
    m_Input.Cursor = {310, 210};
    Tick();
    EXPECT_EQ(m_Input.Cursor.x, 300) << "released where it was taken";
    EXPECT_EQ(m_Input.Cursor.y, 200);

    // Yaw is free: a full turn in small steps brings the view back round.
    m_Camera.SetOrientation(RotationY(0));
    m_Input.Press(VK_LBUTTON);
    const int steps = 100;
    // At 0.002 rad per mickey, 2π / 0.002 / 100 ≈ 31.4, rounded to 31. The 100 ticks turn 6.2 rad,
    // short of a full turn by about 0.083 rad, so forward.z ≈ 0.9966 is above 0.99.
    const LONG mickeys = static_cast<LONG>(std::lround(2 * kPi / 0.002f / steps));
    for (int i = 0; i < steps; ++i)
        Tick(mickeys, 0);
    D3DXVec3TransformNormal(&forward, &ahead, &m_Camera.GetOrientation());
    EXPECT_GT(forward.z, 0.99f);
}

TEST_F(ControlledCameraTest, MiddleButtonCirclesThePickedPointAndRightButtonPans)
{
    m_Camera.SetPosition(D3DXVECTOR3(0, 0, -100));
    m_Input.Press(VK_MBUTTON);
    // With no selection the camera circles the origin: the distance stays 100 while 400 mickeys
    // carry it more than 10 units sideways.
    Tick(400, 0);
    EXPECT_NEAR(D3DXVec3Length(&m_Camera.GetPosition()), 100.0f, 1e-2f) << "no panel selection: about the origin";
    EXPECT_GT(std::fabs(m_Camera.GetPosition().x), 10.0f);
    m_Input.Release(VK_MBUTTON);

    m_Camera.SetOrientation(RotationY(0));
    m_Camera.SetPosition(D3DXVECTOR3(0, 0, 0));
    m_Input.Press(VK_RBUTTON);
    Tick(10, 0);
    // Panning 10 mickeys right is expected to move 10 * 40 * 0.3 = 120 units along x.
    EXPECT_LT(Distance(m_Camera.GetPosition(), D3DXVECTOR3(10 * 40 * 0.3f, 0, 0)), 1e-2f);
}

TEST_F(ControlledCameraTest, OutsideTheWindowTheCameraOnlyFollowsTheMouseTotals)
{
    // The cursor at x = 150 is outside the 100-wide rect, so neither the held key nor the wheel
    // notch moves the camera.
    m_Input.Window = {0, 0, 100, 100};
    m_Input.Cursor = {150, 50};
    m_Input.Press(VK_UP);
    Tick(0, 0, 120);
    EXPECT_TRUE(m_Camera.IsCursorOutside());
    EXPECT_EQ(m_Camera.GetPosition(), D3DXVECTOR3(0, 0, 0));

    // The rect's right-bottom corner counts as inside. The notch queued while outside is not
    // applied on return.
    m_Input.Cursor = {100, 100};
    m_Input.Release(VK_UP);
    Tick();
    EXPECT_FALSE(m_Camera.IsCursorOutside());
    EXPECT_EQ(m_Camera.GetPosition(), D3DXVECTOR3(0, 0, 0)) << "the wheel turned outside is not replayed";
}

// While frozen, the key and the wheel notch do nothing. After unfreezing, the earlier notch is not
// replayed.
TEST_F(ControlledCameraTest, FrozenCameraTracksTheMouseButDoesNotMove)
{
    m_Camera.SetFrozen(true);
    m_Input.Press(VK_UP);
    Tick(0, 0, 120);
    m_Camera.SetFrozen(false);
    m_Input.Release(VK_UP);
    Tick();
    EXPECT_EQ(m_Camera.GetPosition(), D3DXVECTOR3(0, 0, 0));
}

TEST_F(ControlledCameraTest, WorldPositionAndViewFollowTheFrame)
{
    m_Camera.SetPosition(D3DXVECTOR3(1, 2, 3));
    // The world and view matrices are read after this call.
    m_Camera.UpdateViewMatrix();
    // World position swaps the camera's y and z, so (1, 2, 3) becomes (1, 3, 2); with
    // SetSwapYZ(true) it stays (1, 2, 3).
    EXPECT_EQ(ToVector3(m_Camera.GetWorldPosition()), D3DXVECTOR3(1, 3, 2));
    const D3DXMATRIX& world = m_Camera.GetWorldMatrix();
    EXPECT_EQ(D3DXVECTOR3(world._41, world._42, world._43), D3DXVECTOR3(1, 3, 2));
    m_Camera.SetSwapYZ(true);
    EXPECT_EQ(ToVector3(m_Camera.GetWorldPosition()), D3DXVECTOR3(1, 2, 3));
    m_Camera.SetSwapYZ(false);

    // Looking along the frame's z (the world's y) from (1, 3, 2): a point ahead lies on the view axis.
    D3DXVECTOR3 ahead;
    // Ten units along world +y from (1, 3, 2) maps to view (0, 0, 10). Five units along world +z
    // maps to view (0, 5, 0).
    const D3DXVECTOR3 point(1, 13, 2);
    D3DXVec3TransformCoord(&ahead, &point, &m_Camera.GetViewMatrix());
    EXPECT_LT(Distance(ahead, D3DXVECTOR3(0, 0, 10)), 1e-4f);
    D3DXVECTOR3 above;
    const D3DXVECTOR3 overhead(1, 3, 7);
    D3DXVec3TransformCoord(&above, &overhead, &m_Camera.GetViewMatrix());
    EXPECT_LT(Distance(above, D3DXVECTOR3(0, 5, 0)), 1e-4f) << "world z is up in the picture";
}

// Free-fly takes all three mouse buttons and Shift. The orbit camera takes only the left button,
// and it takes Delete and Page Down (VK_NEXT) instead. Without letter keys both take the arrows,
// End and Insert. With letter keys the orbit camera drops those and both take W and F. Escape,
// Space and Q are never control keys.
TEST(ControlledCamera, ControlKeys)
{
    CControlledCamera freeFly;
    freeFly.SetSaveStates(false);
    CRoundControlledCamera orbit(false);
    const struct
    {
        int key;
        bool freeFly;
        bool freeFlyLetters;
        bool orbit;
        bool orbitLetters;
    } cases[] = {
        {VK_LBUTTON, true, true, true, true},   {VK_RBUTTON, true, true, false, false},
        {VK_MBUTTON, true, true, false, false}, {VK_SHIFT, true, true, false, false},
        {VK_CONTROL, true, true, true, true},   {VK_CAPITAL, true, true, true, true},
        {'0', true, true, true, true},          {'9', true, true, true, true},
        {255, true, true, true, true},          {'W', false, true, false, true},
        {'F', false, true, false, true},        {VK_UP, true, true, true, false},
        {VK_END, true, true, true, false},      {VK_INSERT, true, true, true, false},
        {VK_DELETE, false, false, true, false}, {VK_NEXT, false, false, true, false},
        {VK_ESCAPE, false, false, false, false}, {VK_SPACE, false, false, false, false},
        {'Q', false, false, false, false},
    };
    for (const auto& test : cases)
    {
        // Reset on each pass, because each case checks both settings of both cameras.
        freeFly.SetLetterKeys(false);
        orbit.SetLetterKeys(false);
        EXPECT_EQ(freeFly.IsControlKey(test.key), test.freeFly) << test.key;
        EXPECT_EQ(orbit.IsControlKey(test.key), test.orbit) << test.key;
        freeFly.SetLetterKeys(true);
        orbit.SetLetterKeys(true);
        EXPECT_EQ(freeFly.IsControlKey(test.key), test.freeFlyLetters) << test.key;
        EXPECT_EQ(orbit.IsControlKey(test.key), test.orbitLetters) << test.key;
    }
}

namespace
{
// The process's camera and its states file in the user's folder, both gone before and after.
class ControlledCameraInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        // Saving is switched off first, because dropping an instance that saves writes the states
        // file, as a later test shows.
        if (CControlledCamera* const camera = CControlledCamera::GetInstanceIfExists())
            camera->SetSaveStates(false);
        CControlledCamera::SetInstance(nullptr);
        // Removing the file keeps one test's saved states from starting the next test's camera.
        std::remove(CControlledCamera::GetStatesFilePath().c_str());
    }
};
}  // namespace

// The scene camera sits at world (5, 6, 7). The controlled camera takes it as position (5, 7, 6)
// and copies its near plane and projection. With no scene camera, the defaults are near 100 and
// far 260000.
TEST_F(ControlledCameraInstanceTest, StartsFromTheSceneCameraOrTheDefaults)
{
    Camera scene("SceneCamera");
    D3DXMATRIX place;
    D3DXMatrixTranslation(&place, 5, 6, 7);
    scene.SetLocalMatrix(place);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    scene.UpdateTransform(identity);
    CControlledCamera* const camera = CControlledCamera::GetInstance(&scene);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetName(), "ControlledCamera");
    // Later calls return the existing instance and ignore their argument.
    EXPECT_EQ(CControlledCamera::GetInstance(nullptr), camera) << "one camera, whatever the argument";
    // The move speed follows the far plane: 50 at 10000 here, 175 at 70000 in a later test.
    EXPECT_FLOAT_EQ(camera->GetMoveSpeed(), 50.0f) << "far plane 10000";
    EXPECT_EQ(camera->GetPosition(), D3DXVECTOR3(5, 7, 6));
    EXPECT_EQ(ToVector3(camera->GetWorldPosition()), D3DXVECTOR3(5, 6, 7));
    EXPECT_FLOAT_EQ(camera->GetNearPlane(), scene.GetNearPlane());
    EXPECT_EQ(camera->GetProjectionMatrix(), scene.GetProjectionMatrix());
    EXPECT_FALSE(camera->IsStateRestored());

    Clear();
    CControlledCamera* const plain = CControlledCamera::GetInstance(nullptr);
    EXPECT_FLOAT_EQ(plain->GetNearPlane(), 100.0f);
    EXPECT_FLOAT_EQ(plain->GetFarPlane(), 260000.0f);
}

TEST_F(ControlledCameraInstanceTest, TheSceneSwitchesToTheControlledCamera)
{
    const CScopedManagerDevice scope(nullptr);
    {
        // The scene goes before the camera it made current.
        Scene scene;
        Camera* const pond = static_cast<Camera*>(scene.AddObject(std::make_unique<Camera>("PondCamera")));
        scene.SetCurrentCamera(pond);
        // Makes the controlled instance the scene's current camera, built from the camera that was
        // current. A second call reuses that instance.
        scene.UseControlledCamera();
        CControlledCamera* const controlled = CControlledCamera::GetInstanceIfExists();
        ASSERT_NE(nullptr, controlled);
        EXPECT_EQ(controlled, scene.GetCurrentCamera());
        EXPECT_FLOAT_EQ(pond->GetNearPlane(), controlled->GetNearPlane()) << "made from the scene's camera";
        scene.UseControlledCamera();
        EXPECT_EQ(controlled, scene.GetCurrentCamera()) << "one controlled camera";
    }
}

TEST_F(ControlledCameraInstanceTest, StatesFileIsWrittenWhenTheCameraGoesAndStateOneStartsTheNext)
{
    CControlledCamera* const camera = CControlledCamera::GetInstance(nullptr);
    camera->SetPosition(D3DXVECTOR3(100, 200, 300));
    camera->SetFieldOfView(0.7f);
    camera->SaveState(1);
    // Dropping the instance while saving is on writes the full ten-record file to
    // GetStatesFilePath.
    CControlledCamera::SetInstance(nullptr);
    EXPECT_EQ(ReadFileBytes(CControlledCamera::GetStatesFilePath()).size(), 1280u);

    Camera scene("SceneCamera");
    // A new instance restores state 1 from the file, including its far plane of 70000, which gives
    // a move speed of 175.
    CControlledCamera* const next = CControlledCamera::GetInstance(&scene);
    EXPECT_TRUE(next->IsStateRestored());
    EXPECT_EQ(next->GetPosition(), D3DXVECTOR3(100, 200, 300));
    EXPECT_FLOAT_EQ(next->GetFieldOfView(), 0.7f);
    EXPECT_FLOAT_EQ(next->GetMoveSpeed(), 175.0f) << "far plane 70000";

    CControlledCamera::SetInstance(nullptr);
    CRoundControlledCamera orbit(true);
    EXPECT_TRUE(orbit.IsStateRestored()) << "the orbit camera reads the same file";
    // Saving is turned off so that destroying the orbit camera writes nothing.
    orbit.SetSaveStates(false);
}

namespace
{
// SendInput puts the key into the system's input stream, so it reaches the window with keyboard
// focus.
void SendKey(WORD virtualKey, bool down)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof(input));
}

// Dispatches the thread's messages (the camera's timer among them) for a while.
void PumpMessages(DWORD milliseconds)
{
    // Unsigned subtraction keeps the elapsed time right even if the tick count wraps.
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds)
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // Sleeping between passes gives the camera's timer time to fire without a busy loop.
        Sleep(5);
    }
}

// The process's camera on the system's keyboard and cursor, over a window of this thread that has
// the focus, so that keys sent to the desktop reach the camera's timer.
class ControlledCameraInjectedInputTest : public ControlledCameraInstanceTest
{
protected:
    void SetUp() override
    {
        ControlledCameraInstanceTest::SetUp();
        // A visible popup of this thread is made foreground and focused so injected keys arrive
        // here. The cursor is placed inside its 400 by 300 area, and pumping lets activation
        // settle.
        m_hWindow = CreateWindowExA(0, "STATIC", "camera", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                    nullptr, nullptr);
        SetForegroundWindow(m_hWindow);
        SetFocus(m_hWindow);
        SetCursorPos(200, 150);
        PumpMessages(50);
    }
    void TearDown() override
    {
        DestroyWindow(m_hWindow);
        ControlledCameraInstanceTest::TearDown();
    }

    // Keys go down in order and come up in reverse, as a chord would. Pumping for 150 ms after
    // each phase gives the camera's timer ticks both while the keys are held and after they are
    // released.
    void PressAndRelease(const std::vector<WORD>& keys)
    {
        for (const WORD key : keys)
            SendKey(key, true);
        PumpMessages(150);
        for (auto key = keys.rbegin(); key != keys.rend(); ++key)
            SendKey(*key, false);
        PumpMessages(150);
    }

    HWND m_hWindow = nullptr;
};
}  // namespace

TEST_F(ControlledCameraInjectedInputTest, CtrlDigitSavesAndTheDigitRestores)
{
    CControlledCamera* const camera = CControlledCamera::GetInstance(nullptr);
    // The camera checks the cursor against this window instead of the desktop window.
    camera->SetWindow(m_hWindow);
    camera->SetPosition(D3DXVECTOR3(11, 22, 33));

    PressAndRelease({VK_CONTROL, '3'});
    ASSERT_TRUE(camera->GetState(3).bValid) << "Ctrl+3 reached the camera's timer";
    EXPECT_EQ(camera->GetState(3).Position, D3DXVECTOR3(11, 22, 33));

    camera->SetPosition(D3DXVECTOR3(0, 0, 0));
    camera->SetOrientation(RotationY(2.0f));
    PressAndRelease({'3'});
    EXPECT_EQ(camera->GetPosition(), D3DXVECTOR3(11, 22, 33));
    EXPECT_TRUE(MatricesNear(camera->GetOrientation(), RotationY(0)));
}

// The orbit camera starts at (0, 0, 20000) with no y/z swap, and it looks along +y: a point 1000
// along +y maps to view depth 1000. End zooms out by 100, to 20100. Delete rolls by -0.01. A saved
// state brings back both distance and roll after SetDistance(500).
TEST(RoundControlledCamera, ViewZoomRollAndSavedStates)
{
    CScriptedInput input;
    CRoundControlledCamera orbit(false);
    orbit.SetInput(&input);
    EXPECT_EQ(orbit.GetPosition(), D3DXVECTOR3(0, 0, 20000));
    EXPECT_EQ(ToVector3(orbit.GetWorldPosition()), D3DXVECTOR3(0, 0, 20000));
    D3DXVECTOR3 ahead;
    const D3DXVECTOR3 point(0, 1000, 20000);
    D3DXVec3TransformCoord(&ahead, &point, &orbit.GetViewMatrix());
    EXPECT_LT(Distance(ahead, D3DXVECTOR3(0, 0, 1000)), 1e-2f) << "looks along its look direction";

    input.Press(VK_END);
    orbit.Update();
    input.Release(VK_END);
    EXPECT_LT(Distance(orbit.GetPosition(), D3DXVECTOR3(0, 0, 20100)), 1e-2f) << "zoomed out";
    input.Press(VK_DELETE);
    orbit.Update();
    input.Release(VK_DELETE);
    EXPECT_FLOAT_EQ(orbit.GetRoll(), -0.01f);

    orbit.SaveState(2);
    orbit.SetDistance(500);
    EXPECT_NEAR(D3DXVec3Length(&orbit.GetPosition()), 500.0f, 1e-2f);
    orbit.RestoreState(2);
    EXPECT_LT(Distance(orbit.GetPosition(), D3DXVECTOR3(0, 0, 20100)), 1e-2f);
    EXPECT_FLOAT_EQ(orbit.GetRoll(), -0.01f);
}

TEST(RoundControlledCamera, MouseLookHidesTheCursorAndKeepsWithinTheAngleLimits)
{
    CScriptedInput input;
    CRoundControlledCamera orbit(false);
    orbit.SetInput(&input);
    input.Cursor = {200, 200};
    // The first update records the cursor at (200, 200) before the button goes down.
    orbit.Update();
    input.Press(VK_LBUTTON);
    input.Cursor = {230, 200};
    orbit.Update();
    // The cursor is hidden during mouse look, while the drag to x = 230 turns the look direction.
    EXPECT_FALSE(input.CursorShown);
    const D3DXVECTOR3 turned = orbit.GetLookDirection();
    EXPECT_GT(std::fabs(turned.x), 0.01f) << "the look direction turned";

    // Pitching far towards the centre is refused by the limits.
    for (int i = 0; i < 40; ++i)
    {
        // The cursor is put back 150 pixels below the start each tick, so every update sees the
        // same large downward drag.
        input.Cursor = {200, 200 + 150};
        orbit.Update();
    }
    D3DXVECTOR3 toCamera = orbit.GetPosition();
    D3DXVec3Normalize(&toCamera, &toCamera);
    // This is the angle between the look direction and the direction to the centre. The limits
    // hold it between 30 and 120 degrees (0.5236 to 2.0944 rad).
    const float angle = std::acos(-D3DXVec3Dot(&toCamera, &orbit.GetLookDirection()));
    EXPECT_GE(angle, 0.5235988f - 1e-4f);
    EXPECT_LE(angle, 2.0943952f + 1e-4f);

    input.Release(VK_LBUTTON);
    orbit.Update();
    EXPECT_TRUE(input.CursorShown);
    // Released at x = 230, the position where mouse look hid the cursor.
    EXPECT_EQ(input.Cursor.x, 230) << "the cursor comes back where it was hidden";
}
