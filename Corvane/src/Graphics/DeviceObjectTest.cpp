// Device objects: their registration, the notice before a reset, the reset itself and the one
// manager instance.
#include "Engine/Graphics/DeviceObject.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Log.h"
#include "RecordingDevice.h"
#include "ScopedManagerDevice.h"
#include "TestDevice.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Notes its name in a shared journal when told that the device is lost.
class CJournalObject : public CDeviceObject
{
public:
    // The journal is held by reference, so all objects in a test write to one vector, and the
    // order of its entries is the order of the notices.
    CJournalObject(std::string name, std::vector<std::string>& journal) : m_strName(std::move(name)), m_Journal(journal)
    {
    }
    // The defaulted copy runs CDeviceObject's copy constructor, which moves the registration from
    // the source to the copy. m_Journal still refers to the source's vector.
    CJournalObject(const CJournalObject& source) = default;

    void OnDeviceLost() override
    {
        m_Journal.push_back(m_strName);
    }

private:
    std::string m_strName;
    std::vector<std::string>& m_Journal;
};

// Holds a default-pool render target, which a reset would refuse to survive.
class CTargetObject : public CDeviceObject
{
public:
    bool Create()
    {
        // Goes through the singleton manager; the result only says whether the texture was made.
        return SUCCEEDED(CDeviceManager::GetInstance()->CreateRenderTargetTexture(32, 32, D3DFMT_A8R8G8B8, &m_pTexture));
    }

    // Releasing the texture on the notice is what lets a reset go ahead, and Create can be called
    // again afterwards.
    void OnDeviceLost() override { m_pTexture.Reset(); }

    ComRef<IDirect3DTexture9> m_pTexture;
};
}

TEST(DeviceObjects, AreNotifiedInOrderOfRegistration)
{
    std::vector<std::string> journal;
    CJournalObject a("A", journal);
    // B lives on the heap so it can be destroyed midway; its destructor takes it out of the
    // manager's list.
    auto b = std::make_unique<CJournalObject>("B", journal);
    CJournalObject c("C", journal);

    CDeviceManager::GetInstance()->NotifyDeviceLost();
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), journal);

    journal.clear();
    b.reset();
    CDeviceManager::GetInstance()->NotifyDeviceLost();
    EXPECT_EQ((std::vector<std::string>{"A", "C"}), journal);
}

TEST(DeviceObjects, ACopyTakesOverTheRegistration)
{
    std::vector<std::string> journal;
    const CJournalObject first("first", journal);
    CJournalObject second("second", journal);
    // The copy unregisters second and registers itself after first, so second itself gets no
    // notice.
    const CJournalObject copy(second);

    CDeviceManager::GetInstance()->NotifyDeviceLost();
    // The copy carries the source's name: one notice, at the end of the list.
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), journal);
}

TEST(DeviceObjects, DestroyedWithoutAManagerCreatesOneAndRemovesNothing)
{
    std::vector<std::string> journal;
    auto object = std::make_unique<CJournalObject>("A", journal);
    // Taken out of the current manager first, so that it leaves nothing stale there.
    CDeviceManager::GetInstance()->UnregisterDeviceObject(object.get());
    // Installs null as the instance and hands back ownership of the old manager, which the test
    // restores at the end.
    std::unique_ptr<CDeviceManager> old = CDeviceManager::ExchangeInstance(nullptr);
    CDeviceManager* const pOld = old.get();

    // The destructor calls GetInstance, which now makes a fresh manager. The object was never
    // registered there, so nothing is removed and no notice reaches it.
    object.reset();
    CDeviceManager* const pFresh = CDeviceManager::PeekInstance();
    ASSERT_NE(nullptr, pFresh);
    EXPECT_NE(pOld, pFresh);
    pFresh->NotifyDeviceLost();
    EXPECT_TRUE(journal.empty());

    // Puts the old manager back, so GetInstance returns it again.
    CDeviceManager::ReplaceInstance(std::move(old));
    EXPECT_EQ(pOld, CDeviceManager::GetInstance());
}

TEST(DeviceObjects, ExchangingKeepsThePreviousInstance)
{
    CDeviceManager* const pOld = CDeviceManager::GetInstance();
    auto other = std::make_unique<CDeviceManager>();
    CDeviceManager* const pOther = other.get();
    // Each exchange returns the manager it displaces, so exchanging twice restores the first one
    // and neither is lost.
    std::unique_ptr<CDeviceManager> previous = CDeviceManager::ExchangeInstance(std::move(other));
    EXPECT_EQ(pOld, previous.get());
    EXPECT_EQ(pOther, CDeviceManager::GetInstance());
    EXPECT_EQ(pOther, CDeviceManager::ExchangeInstance(std::move(previous)).get());
    EXPECT_EQ(pOld, CDeviceManager::PeekInstance());
}

// After CloseSingletons, GetInstance returns null. Deleting pLate must then neither unregister
// from a manager nor create one, which the PeekInstance check confirms; exit code 0 means both
// checks held.
TEST(DeviceObjectsDeathTest, StaticsDestroyedAfterTheManagerSkipIt)
{
    // Run in a child process: closing the singletons is for good.
    EXPECT_EXIT(
        {
            std::vector<std::string> journal;
            auto* const pLate = new CJournalObject("late", journal);
            CloseSingletons();
            const bool gone = CDeviceManager::GetInstance() == nullptr;
            delete pLate;
            const bool stillGone = CDeviceManager::PeekInstance() == nullptr;
            std::exit(gone && stillGone ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

namespace
{
class DeviceReset : public ::testing::Test
{
protected:
    // Members are built in declaration order. The device exists before m_Scope takes its address
    // and is destroyed after it, and m_pManager is read from m_Scope once m_Scope is built.
    CRecordingDevice m_Device;
    const CScopedManagerDevice m_Scope{&m_Device};
    CDeviceManager* const m_pManager = m_Scope.Manager();
};
}

TEST_F(DeviceReset, AFailedResetIsLoggedAndLeavesTheCache)
{
    std::vector<std::string> journal;
    const CJournalObject a("A", journal);
    m_pManager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_Device.SetResult("Reset", D3DERR_DEVICELOST);

    const CLogCapture log;
    D3DPRESENT_PARAMETERS parameters{};
    // The notice goes out before Reset is called, so objects let go even when the reset fails, and
    // the cached render state is kept.
    EXPECT_FALSE(m_pManager->ResetDevice(&parameters));
    EXPECT_TRUE(log.Contains("FAILED to reset device: D3DERR_DEVICELOST\n"));
    EXPECT_EQ((std::vector<std::string>{"A"}), journal) << "objects let go before the reset is tried";
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_NONE), m_pManager->GetRenderState(D3DRS_CULLMODE));

    m_Device.ClearResults();
    EXPECT_TRUE(m_pManager->ResetDevice(&parameters));
    // Only the SetRenderState calls below are counted.
    m_Device.ClearCalls();
    // D3DCULL_CCW is CullMode's default in the state table, and a successful reset brings the
    // cache back to it, so no call is made. D3DCULL_NONE then needs one.
    m_pManager->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    EXPECT_EQ(0u, m_Device.GetCalls().size()) << "the reset device already holds the default";
    m_pManager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    EXPECT_EQ(1u, m_Device.CountCalls("SetRenderState"));
}

class DeviceResetOnDevice : public CTestDeviceFixture
{
};

TEST_F(DeviceResetOnDevice, ObjectsGiveUpTheirTargetsAndTheDeviceWorksAfter)
{
    CDeviceManager* const pManager = CDeviceManager::GetInstance();
    std::vector<std::string> journal;
    const CJournalObject first("first", journal);
    CTargetObject target;
    ASSERT_TRUE(target.Create());
    const CJournalObject last("last", journal);
    // ZFunc is moved off its LESSEQUAL default, so the reset's return to defaults shows in both
    // the cache and the device.
    pManager->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);

    D3DPRESENT_PARAMETERS parameters = TestDevice().GetPresentParameters();
    ASSERT_TRUE(pManager->ResetDevice(&parameters));
    // The target object writes nothing to the journal, so only the two journal objects appear, in
    // the order they registered.
    EXPECT_EQ((std::vector<std::string>{"first", "last"}), journal);
    EXPECT_FALSE(target.m_pTexture);
    EXPECT_EQ(static_cast<DWORD>(D3DCMP_LESSEQUAL), pManager->GetRenderState(D3DRS_ZFUNC));
    DWORD zfunc = 0;
    Device()->GetRenderState(D3DRS_ZFUNC, &zfunc);
    EXPECT_EQ(static_cast<DWORD>(D3DCMP_LESSEQUAL), zfunc);

    // The device draws again and its resources can be made anew.
    EXPECT_TRUE(target.Create());
    // 0xFF336699 is an ARGB colour. Masking the read pixel with 0xFFFFFF compares only the colour
    // channels and leaves out alpha.
    ASSERT_EQ(S_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 1.0f, 0));
    const CTestImage image = TestDevice().ReadBackBuffer();
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_EQ(0x336699u, image.Pixel(128, 128) & 0xFFFFFF);
}
