// Which part of a pooled buffer each update locks, seen through a vertex buffer of memory that
// records its locks.
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/DeviceManager.h"

#include "RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Sizes in these tests are multiples of this vertex: 16 bytes of transformed position and 8 of one
// 2D coordinate set.
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_TEX1; // 24 bytes

struct LockCall
{
    UINT offset;
    UINT size;
    DWORD flags;
    bool operator==(const LockCall& o) const { return offset == o.offset && size == o.size && flags == o.flags; }
};

// A vertex buffer backed by a byte vector, so the tests can read what was written and which ranges
// were locked.
class MemoryVertexBuffer : public IDirect3DVertexBuffer9
{
public:
    explicit MemoryVertexBuffer(UINT length) : m_Bytes(length, 0) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // Counting only: Release never deletes, because LockDevice owns each buffer through a
    // unique_ptr.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_uReferences; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_uReferences; }
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, const void*, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return E_NOTIMPL; }
    DWORD STDMETHODCALLTYPE SetPriority(DWORD) override { return 0; }
    DWORD STDMETHODCALLTYPE GetPriority() override { return 0; }
    void STDMETHODCALLTYPE PreLoad() override {}
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, void** data, DWORD flags) override
    {
        // Every lock is recorded, including one that then fails, so a retry shows up as a second
        // entry.
        Locks.push_back({offset, size, flags});
        if (FailLocks)
            return D3DERR_INVALIDCALL;
        *data = m_Bytes.data() + offset;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unlock() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC*) override { return E_NOTIMPL; }

    const uint8_t* Bytes() const { return m_Bytes.data(); }
    std::vector<LockCall> Locks;
    bool FailLocks = false;

private:
    std::vector<uint8_t> m_Bytes;
    ULONG m_uReferences = 1;
};

// Stream offsets on, and vertex buffers of memory.
class LockDevice : public CRecordingDevice
{
public:
    LockDevice()
    {
        D3DCAPS9 caps{};
        // Stream offsets let several pooled buffers share one vertex buffer; without this cap,
        // Allocate gives every allocation a buffer of its own.
        caps.DevCaps2 = D3DDEVCAPS2_STREAMOFFSET;
        SetCaps(caps);
    }
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                                 IDirect3DVertexBuffer9** buffer, HANDLE* shared) override
    {
        // The base call only records the creation; its out pointer is then replaced by a memory
        // buffer, and success is reported either way.
        CRecordingDevice::CreateVertexBuffer(length, usage, fvf, pool, buffer, shared);
        Buffers.push_back(std::make_unique<MemoryVertexBuffer>(length));
        // Lock failure is fixed when the buffer is made; a test clears FailLocks on that buffer to
        // let later locks succeed.
        Buffers.back()->FailLocks = FailNextLocks;
        *buffer = Buffers.back().get();
        return S_OK;
    }
    std::vector<std::unique_ptr<MemoryVertexBuffer>> Buffers;
    bool FailNextLocks = false;
};

class BufferLocks : public ::testing::Test
{
protected:
    void SetUp() override { CDeviceManager::GetInstance()->SetDevice(&m_Device); }
    void TearDown() override { ResetSingletons(); }

    std::shared_ptr<CManagedVertexBuffer> Allocate(uint32_t size, DWORD usage = 0)
    {
        // All allocations use one key, the default pool and no own buffer, so allocations with the
        // same usage join one record in the order made.
        return CBufferManager<IDirect3DVertexBuffer9*>::GetInstance()->Allocate(size, kFvf, usage, D3DPOOL_DEFAULT,
                                                                               false, "lock");
    }

    static void Fill(const std::shared_ptr<CManagedVertexBuffer>& buffer, uint8_t value)
    {
        // The tests rely on GetData(true) making the next upload write this buffer again.
        std::memset(buffer->GetData(true), value, buffer->GetSize());
    }

    LockDevice m_Device;
};

TEST_F(BufferLocks, StaticRecordLocksOnlyWhatChanged)
{
    const auto first = Allocate(48);
    const auto second = Allocate(24);
    const auto third = Allocate(72);
    first->Upload();
    ASSERT_EQ(1u, m_Device.Buffers.size());
    MemoryVertexBuffer& buffer = *m_Device.Buffers[0];
    // The first upload creates the vertex buffer for 48 + 24 + 72 = 144 bytes, so every entry is
    // written.
    EXPECT_EQ(std::vector<LockCall>({{0, 144, 0}}), buffer.Locks) << "a new buffer is written whole";

    buffer.Locks.clear();
    first->Upload();
    third->Upload();
    EXPECT_TRUE(buffer.Locks.empty()) << "uploaded buffers cost nothing";

    Fill(second, 7);
    second->Upload();
    // Only the second entry is stale: it starts after the first's 48 bytes and covers its own 24.
    EXPECT_EQ(std::vector<LockCall>({{48, 24, 0}}), buffer.Locks);
    EXPECT_EQ(0u, first->GetOffset());
    EXPECT_EQ(7, buffer.Bytes()[48]);

    // From the first changed buffer to the end of the last one.
    buffer.Locks.clear();
    Fill(first, 1);
    Fill(third, 3);
    third->Upload();
    // The range runs from the first's offset 0 to the end of the third at 144, rewriting the
    // unchanged second in between.
    EXPECT_EQ(std::vector<LockCall>({{0, 144, 0}}), buffer.Locks);

    // A buffer that joins later is written from its place to the end of the data.
    buffer.Locks.clear();
    const auto fourth = Allocate(24);
    fourth->Upload();
    // The buffer made for 144 bytes has room for 168, so none is created; the new entry is written
    // from 144 to the end of the data at 168.
    EXPECT_EQ(std::vector<LockCall>({{144, 24, 0}}), buffer.Locks);
    EXPECT_EQ(144u, fourth->GetOffset());
}

TEST_F(BufferLocks, DynamicRecordRewritesEverythingUnderDiscard)
{
    const auto first = Allocate(48, D3DUSAGE_DYNAMIC);
    const auto second = Allocate(24, D3DUSAGE_DYNAMIC);
    second->Upload();
    MemoryVertexBuffer& buffer = *m_Device.Buffers[0];
    Fill(second, 9);
    second->Upload();
    // The first upload creates the buffer. The second upload is dynamic, so all 72 bytes are
    // rewritten under D3DLOCK_DISCARD although only one entry changed.
    EXPECT_EQ(std::vector<LockCall>({{0, 72, D3DLOCK_DISCARD}, {0, 72, D3DLOCK_DISCARD}}), buffer.Locks);
    EXPECT_EQ(9, buffer.Bytes()[48]);
}

TEST_F(BufferLocks, FailedLockIsTriedAgainAndNeverLeavesAStaleBuffer)
{
    m_Device.FailNextLocks = true;
    const auto buffer = Allocate(24);
    // GetBuffer uploads first; the lock fails, and because the buffer is new, the entry is
    // detached and null is returned.
    EXPECT_EQ(nullptr, buffer->GetBuffer()) << "a buffer that could not be written is not handed out";
    EXPECT_FALSE(buffer->IsUploaded());
    MemoryVertexBuffer& created = *m_Device.Buffers[0];
    created.FailLocks = false;
    // The record keeps its allocated size, so the retry uses the same buffer, and the entry,
    // having no placed buffer, is written from 0 to 24.
    EXPECT_EQ(&created, buffer->GetBuffer()) << "the next upload tries again";
    // One failed lock and one that succeeded.
    EXPECT_EQ(2u, created.Locks.size());
    EXPECT_EQ(1u, m_Device.Buffers.size());
}

TEST_F(BufferLocks, GrowthReplacesTheBufferAndRewritesEverything)
{
    const auto small = Allocate(24);
    small->Upload();
    // 5000 vertices of 24 bytes fill the first block; one more byte needs a second.
    const auto large = Allocate(120000);
    large->Upload();
    ASSERT_EQ(2u, m_Device.Buffers.size());
    // 120024 bytes no longer fit the first buffer's 120000, so it is released and a 240000-byte
    // one created; being new, it is written whole.
    EXPECT_EQ(std::vector<LockCall>({{0, 120024, 0}}), m_Device.Buffers[1]->Locks);
    // The small entry was rewritten into the new buffer and now refers to it.
    EXPECT_EQ(m_Device.Buffers[1].get(), small->GetBuffer());
    EXPECT_EQ(240000u, CBufferManager<IDirect3DVertexBuffer9*>::GetInstance()->GetRecords()[0]->allocatedSize);
}
} // namespace
