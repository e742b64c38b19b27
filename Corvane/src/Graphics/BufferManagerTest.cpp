/*
 * Exercises the pooled vertex and index buffer managers, whose Allocate hands out managed buffers
 * placed back to back in shared Direct3D buffers called records. Most tests use the BufferPool
 * fixture, which empties the singletons, brings up a test device that must support stream offsets,
 * and allocates 24-byte-stride vertices in the system-memory pool so their bytes can be read back.
 * The tests follow data from the local copy written through GetData, through Upload or the next
 * record update, to the device buffer. They check record sizes, offsets, memory counters,
 * compaction, failure logging and rebuilding after device loss or reset. Tests that install a
 * CRecordingDevice end with ResetSingletons.
 */
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log.h"

#include "LogCapture.h"
#include "RecordingDevice.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Transformed position (four floats, 16 bytes) plus one two-float texture coordinate (8 bytes).
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;        // 24 bytes
// Transformed position (16 bytes) plus one packed diffuse colour (4 bytes); the draw test's Vertex
// struct matches it.
constexpr DWORD kColourFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;   // 20 bytes

using VertexPool = CBufferManager<IDirect3DVertexBuffer9*>;
using IndexPool = CBufferManager<IDirect3DIndexBuffer9*>;

// One expectation for GetPooledBufferSize: bytes needed, bytes per element, elements per growth
// block and the size it must return.
struct Sizing
{
    uint32_t required;
    uint32_t stride;
    uint32_t growthStep;
    uint32_t expected;
};

TEST(BufferPoolSizing, GrowsInWholeBlocksWithOneToSpare)
{
    // A block is stride times growth step, and the size is one block more than the whole blocks
    // already filled: 119999 bytes at 24 x 5000 = 120000 fill none and get one block, 120000 fill
    // one and get two (240000), 0 still gets one, and 160000 at 4 x 40000 fill one and get 320000.
    const Sizing cases[] = {
        {96, 24, 5000, 120000},     {119999, 24, 5000, 120000}, {120000, 24, 5000, 240000},
        {12, 2, 40000, 80000},      {0, 24, 5000, 120000},      {160000, 4, 40000, 320000},
    };
    for (const Sizing& t : cases)
        EXPECT_EQ(t.expected, GetPooledBufferSize(t.required, t.stride, t.growthStep))
            << t.required << " bytes of stride " << t.stride;
}

// Writes through GetData(true), the write flag that, as the tests below rely on, has these bytes
// written to the device at the record's next update.
void Fill(const std::shared_ptr<CManagedVertexBuffer>& buffer, uint8_t value)
{
    std::memset(buffer->GetData(true), value, buffer->GetSize());
}

// Bytes of a lockable (system-memory) pooled buffer as the device holds them.
std::vector<uint8_t> ReadBack(IDirect3DVertexBuffer9* buffer, uint32_t offset, uint32_t size)
{
    std::vector<uint8_t> bytes(size);
    void* data = nullptr;
    // A failed lock yields an empty vector, so the comparing expectation fails instead of copying
    // from a null pointer.
    if (FAILED(buffer->Lock(offset, size, &data, D3DLOCK_READONLY)))
        return {};
    std::memcpy(bytes.data(), data, size);
    buffer->Unlock();
    return bytes;
}

class BufferPool : public CTestDeviceFixture
{
protected:
    void SetUp() override
    {
        // Emptied before the device comes up, so each test's first allocation opens record 0 at
        // offset 0.
        ResetSingletons();
        CTestDeviceFixture::SetUp();
        const D3DCAPS9* caps = CDeviceManager::GetInstance()->GetDeviceCaps();
        // Without this cap every request gets a record of its own, as the test without stream
        // offsets shows, and the sharing checks here would not hold.
        ASSERT_TRUE(caps->DevCaps2 & D3DDEVCAPS2_STREAMOFFSET) << "the shared path needs stream offsets";
    }

    // Every buffer uses kQuadFvf, so its stride is 24; the system-memory default keeps records
    // lockable for ReadBack, and own asks for a record of its own.
    static std::shared_ptr<CManagedVertexBuffer> Vertices(uint32_t size, D3DPOOL pool = D3DPOOL_SYSTEMMEM,
                                                          DWORD usage = 0, bool own = false)
    {
        return VertexPool::GetInstance()->Allocate(size, kQuadFvf, usage, pool, own, "test");
    }
};

TEST_F(BufferPool, RequestsOfEqualKeyUsageAndPoolShareARecordBackToBack)
{
    const auto first = Vertices(48);
    const auto second = Vertices(72);
    const auto otherUsage = Vertices(24, D3DPOOL_SYSTEMMEM, D3DUSAGE_WRITEONLY);
    const auto otherPool = Vertices(24, D3DPOOL_DEFAULT);
    const auto own = Vertices(24, D3DPOOL_SYSTEMMEM, 0, true);
    // first and second share one record; the other usage, the other pool and the own request make
    // three more.
    EXPECT_EQ(4u, VertexPool::GetInstance()->GetRecords().size());

    EXPECT_EQ(0u, first->GetOffset());
    EXPECT_EQ(48u, second->GetOffset());
    // The start index is the offset in elements: 48 / 24 = 2.
    EXPECT_EQ(2u, second->GetStartIndex());
    EXPECT_EQ(first->GetBuffer(), second->GetBuffer());
    EXPECT_EQ(0u, own->GetOffset());
    EXPECT_NE(first->GetBuffer(), own->GetBuffer());
    EXPECT_NE(first->GetBuffer(), otherUsage->GetBuffer());
    EXPECT_NE(first->GetBuffer(), otherPool->GetBuffer());
    // The 120 bytes of first and second round up to one block of 24 x 5000 bytes.
    EXPECT_EQ(120000u, VertexPool::GetInstance()->GetRecords()[0]->allocatedSize);
}

TEST_F(BufferPool, RecordSizeFollowsTheDataInWholeBlocks)
{
    struct Case
    {
        uint32_t size;
        uint32_t allocated;
    };
    for (const Case& t : {Case{96, 120000}, Case{119999, 120000}, Case{120000, 240000}})
    {
        // Asking for an own buffer puts each case in a new record, so back() is the one just
        // sized, with the same numbers as the sizing table.
        const auto buffer = Vertices(t.size, D3DPOOL_SYSTEMMEM, 0, true);
        buffer->Upload();
        EXPECT_EQ(t.allocated, VertexPool::GetInstance()->GetRecords().back()->allocatedSize) << t.size;
    }
    const auto indices = IndexPool::GetInstance()->Allocate(12, D3DFMT_INDEX16, 0, D3DPOOL_SYSTEMMEM, false, "i");
    indices->Upload();
    // Index records grow in steps of 40000 two-byte indices, so 12 bytes get one block of 80000.
    EXPECT_EQ(80000u, IndexPool::GetInstance()->GetRecords().back()->allocatedSize);
}

TEST_F(BufferPool, IndexRecordTakesAtMostAMillionIndices)
{
    IndexPool* pool = IndexPool::GetInstance();
    const auto bulk = pool->Allocate(999990 * 2, D3DFMT_INDEX16, 0, D3DPOOL_SYSTEMMEM, false, "bulk");
    const auto exact = pool->Allocate(10 * 2, D3DFMT_INDEX16, 0, D3DPOOL_SYSTEMMEM, false, "exact");
    // 999990 + 10 indices reach the limit of 1000000 exactly and still fit.
    EXPECT_EQ(1u, pool->GetRecords().size()) << "a sum of exactly 1000000 joins";
    const auto over = pool->Allocate(2, D3DFMT_INDEX16, 0, D3DPOOL_SYSTEMMEM, false, "over");
    EXPECT_EQ(2u, pool->GetRecords().size());
    // Released indices still count until the record's next update.
    const auto small = pool->Allocate(2, D3DFMT_INDEX16, 0, D3DPOOL_SYSTEMMEM, false, "small");
    EXPECT_EQ(2u, pool->GetRecords().size()) << "joins the second record";
    // The second record holds over and small, one index each.
    EXPECT_EQ(2u, pool->GetRecords()[1]->elementCount);

    // The vertex pool never refuses for size.
    const auto big = Vertices(24 * 1500000);
    const auto more = Vertices(24);
    // 1500000 vertices, more elements than the index limit allows, still share one record with the
    // next request.
    EXPECT_EQ(1u, VertexPool::GetInstance()->GetRecords().size());
}

TEST_F(BufferPool, CountersRiseAtUploadAndFallAtDeviceLoss)
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    const uint32_t before = manager->GetVertexBufferMemory();
    const uint32_t totalBefore = manager->GetTotalMemory();
    const auto buffer = Vertices(96);
    // Allocation only reserves space in the record; the counters move once the Direct3D buffer is
    // made.
    EXPECT_EQ(before, manager->GetVertexBufferMemory()) << "allocation makes no Direct3D buffer";
    buffer->Upload();
    // 96 bytes make a record of one whole block, 120000 bytes, counted in both the vertex-buffer
    // and the total figure.
    EXPECT_EQ(before + 120000, manager->GetVertexBufferMemory());
    EXPECT_EQ(totalBefore + 120000, manager->GetTotalMemory());
    VertexPool::GetInstance()->OnDeviceLost();
    EXPECT_EQ(before, manager->GetVertexBufferMemory());
    // Device loss releases the record's buffer and subtracts its size, leaving the record without
    // a buffer.
    EXPECT_FALSE(VertexPool::GetInstance()->GetRecords()[0]->buffer);
}

TEST_F(BufferPool, ReleasedSpaceIsTakenBackAtTheNextUpdate)
{
    const auto a = Vertices(48);
    auto b = Vertices(24);
    const auto c = Vertices(72);
    Fill(a, 0xA1);
    Fill(b, 0xB2);
    Fill(c, 0xC3);
    c->Upload();
    ASSERT_EQ(72u, c->GetOffset());
    const auto& record = VertexPool::GetInstance()->GetRecords()[0];

    b.reset();
    // 48 + 24 + 72 bytes stay reserved until the record updates.
    EXPECT_EQ(144u, record->requiredSize) << "nothing changes at the release itself";
    Fill(c, 0xC4);
    // Reading c's offset after its write finds the record updated: c now starts where b did.
    EXPECT_EQ(48u, c->GetOffset()) << "c moves down by b's size";
    EXPECT_EQ(0u, a->GetOffset());
    EXPECT_EQ(120u, record->requiredSize);
    // Two vertices of a and three of c remain: 120 bytes / 24.
    EXPECT_EQ(5u, record->elementCount);
    EXPECT_EQ(120000u, record->allocatedSize) << "the buffer never shrinks";
    // The device copy of c moved with it and holds the bytes written last.
    EXPECT_EQ(std::vector<uint8_t>(72, 0xC4), ReadBack(c->GetBuffer(), 48, 72));
    EXPECT_EQ(std::vector<uint8_t>(48, 0xA1), ReadBack(a->GetBuffer(), 0, 48));

    // A record whose buffers are all gone stays and is joined again.
    const size_t records = VertexPool::GetInstance()->GetRecords().size();
    const auto later = Vertices(24);
    EXPECT_EQ(records, VertexPool::GetInstance()->GetRecords().size());
    // The new buffer lands in the record that a still uses.
    EXPECT_EQ(a->GetBuffer(), later->GetBuffer());
}

TEST_F(BufferPool, StaticRecordRewritesOnlyTheChangedBuffer)
{
    const auto first = Vertices(48);
    const auto second = Vertices(24);
    const auto third = Vertices(24);
    Fill(first, 1);
    Fill(second, 2);
    Fill(third, 3);
    // Uploading third is enough to put all three flagged buffers on the device, as the read-backs
    // below show.
    third->Upload();

    // A change made without the write flag is not uploaded on its own account.
    std::memset(first->GetData(false), 9, 48);
    Fill(second, 5);
    second->Upload();
    EXPECT_EQ(0u, first->GetOffset());
    EXPECT_EQ(48u, second->GetOffset());
    // first's unflagged 9s never reach the device; only the flagged second is rewritten at offset
    // 48.
    EXPECT_EQ(std::vector<uint8_t>(48, 1), ReadBack(first->GetBuffer(), 0, 48));
    EXPECT_EQ(std::vector<uint8_t>(24, 5), ReadBack(first->GetBuffer(), 48, 24));
    EXPECT_EQ(std::vector<uint8_t>(24, 3), ReadBack(first->GetBuffer(), 72, 24));
}

TEST_F(BufferPool, NewBufferUploadsZerosAndOddSizesPackTight)
{
    const auto empty = Vertices(0);
    // A zero-byte request has no local data and no elements, even with the write flag.
    EXPECT_EQ(nullptr, empty->GetData(true));
    EXPECT_EQ(0u, empty->GetElementCount());
    const auto odd = Vertices(50);
    const auto next = Vertices(24);
    EXPECT_EQ(2u, odd->GetElementCount()) << "50 / 24 truncates";
    std::memset(odd->GetData(false), 0, 50);
    EXPECT_EQ(50u, next->GetOffset()) << "the whole local copy is placed";
    // A new buffer's first write covers its whole local copy, flagged or not.
    EXPECT_EQ(std::vector<uint8_t>(50, 0), ReadBack(odd->GetBuffer(), 0, 50));
}

TEST(BufferPoolWithoutStreamOffsets, EveryRequestGetsARecordOfItsOwn)
{
    // Runs on a recording device, which this test treats as lacking stream-offset support.
    CRecordingDevice device;
    CDeviceManager::GetInstance()->SetDevice(&device);
    const auto a = VertexPool::GetInstance()->Allocate(24, kQuadFvf, 0, D3DPOOL_DEFAULT, false, "a");
    const auto b = VertexPool::GetInstance()->Allocate(24, kQuadFvf, 0, D3DPOOL_DEFAULT, false, "b");
    const auto i = IndexPool::GetInstance()->Allocate(6, D3DFMT_INDEX16, 0, D3DPOOL_DEFAULT, false, "i");
    const auto j = IndexPool::GetInstance()->Allocate(6, D3DFMT_INDEX16, 0, D3DPOOL_DEFAULT, false, "j");
    // Two requests with the same key, usage and pool still get a record each.
    EXPECT_EQ(2u, VertexPool::GetInstance()->GetRecords().size());
    EXPECT_EQ(2u, IndexPool::GetInstance()->GetRecords().size());
    // Both report an own buffer even though neither asked for one.
    EXPECT_TRUE(a->IsOwnBuffer());
    EXPECT_TRUE(j->IsOwnBuffer());
    // Empties the singletons again so the next test starts without this test's records.
    ResetSingletons();
}

TEST(BufferPoolCreationFailure, IsLoggedAndTriedAgainAtTheNextUpload)
{
    CRecordingDevice device;
    // Every CreateIndexBuffer on this device returns E_OUTOFMEMORY.
    device.SetResult("CreateIndexBuffer", E_OUTOFMEMORY);
    CDeviceManager::GetInstance()->SetDevice(&device);
    const auto buffer = IndexPool::GetInstance()->Allocate(12, D3DFMT_INDEX16, 0, D3DPOOL_DEFAULT, false, "i");
    // Captures only what is logged from here on, so the allocation itself is not checked.
    const CLogCapture log;
    // This GetBuffer already tries and fails to create the record's buffer; together with the
    // Upload below, the same failure must appear twice.
    EXPECT_EQ(nullptr, buffer->GetBuffer());
    EXPECT_FALSE(buffer->IsUploaded());
    buffer->Upload();
    const std::string line = "FAILED to create buffer: CBufferManager<struct IDirect3DIndexBuffer9 *,enum "
                             "_D3DFORMAT,1000000,40000>::TBufferInfo::UpdateManagedBuffers (E_OUTOFMEMORY)\n";
    const std::string text = log.Text();
    const size_t firstAt = text.find(line);
    ASSERT_NE(std::string::npos, firstAt) << text;
    // Searching again past the first match finds the second attempt's line.
    EXPECT_NE(std::string::npos, text.find(line, firstAt + 1)) << "the second upload tries and logs again";
    // A failed creation leaves the record with no allocated size.
    EXPECT_EQ(0u, IndexPool::GetInstance()->GetRecords()[0]->allocatedSize);
    ResetSingletons();
}

// Draws a red quad from pooled default-pool buffers and tells whether it reached the back buffer.
bool DrawsRedQuad(IDirect3DDevice9* device, CTestDevice& testDevice, const std::shared_ptr<CManagedVertexBuffer>& vb,
                  const std::shared_ptr<CManagedIndexBuffer>& ib)
{
    // A black background lets the corner check at (5, 5) tell a miss from a hit.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    // Binding at GetOffset bytes lets the quad's data sit behind the filler in the shared buffer.
    device->SetStreamSource(0, vb->GetBuffer(), vb->GetOffset(), vb->GetStride());
    device->SetIndices(ib->GetBuffer());
    device->SetFVF(kColourFvf);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Four vertices and two triangles, read from the index record from the quad's start index on.
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, ib->GetStartIndex(), 2);
    device->EndScene();
    const CTestImage image = testDevice.ReadBackBuffer();
    // (128, 128) lies inside the quad from 64 to 192 and must be red; (5, 5) lies outside and must
    // stay black.
    return !image.IsEmpty() && (image.Pixel(128, 128) & 0xFFFFFF) == 0xFF0000 &&
           (image.Pixel(5, 5) & 0xFFFFFF) == 0;
}

TEST_F(BufferPool, EveryBufferDrawsAgainAfterADeviceResetWithoutRefill)
{
    // Matches kColourFvf: four floats and a colour, 20 bytes.
    struct Vertex
    {
        float x, y, z, rhw;
        DWORD colour;
    };
    // A filler buffer first, so that the quad lies at a non-zero offset of the shared buffer.
    const auto filler = VertexPool::GetInstance()->Allocate(40, kColourFvf, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT,
                                                            false, "filler");
    // Four 20-byte vertices, 80 bytes, placed after the filler's 40.
    const auto quad = VertexPool::GetInstance()->Allocate(4 * sizeof(Vertex), kColourFvf, D3DUSAGE_WRITEONLY,
                                                          D3DPOOL_DEFAULT, false, "quad");
    // Three filler indices (6 bytes), so the quad's indices start at index 3.
    const auto fillerIndices =
        IndexPool::GetInstance()->Allocate(6, D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false, "f");
    const auto indices =
        IndexPool::GetInstance()->Allocate(12, D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false, "q");
    const Vertex corners[4] = {{64, 64, 0, 1, 0xFFFF0000},
                               {192, 64, 0, 1, 0xFFFF0000},
                               {64, 192, 0, 1, 0xFFFF0000},
                               {192, 192, 0, 1, 0xFFFF0000}};
    // Vertex indices are relative to the stream offset, which moves the quad's data.
    const uint16_t order[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(quad->GetData(true), corners, sizeof(corners));
    std::memcpy(indices->GetData(true), order, sizeof(order));
    // Only the fillers are uploaded; the quad and its indices, flagged by their writes, share
    // those records and must reach the device by the draw.
    fillerIndices->Upload();
    filler->Upload();
    ASSERT_EQ(40u, quad->GetOffset());
    ASSERT_EQ(3u, indices->GetStartIndex());
    ASSERT_TRUE(DrawsRedQuad(Device(), TestDevice(), quad, indices));

    D3DPRESENT_PARAMETERS parameters = TestDevice().GetPresentParameters();
    ASSERT_TRUE(CDeviceManager::GetInstance()->ResetDevice(&parameters))
        << "a default-pool buffer left alive makes the reset fail";
    // The reset drops the device copies; the managed buffers remain but report that they are not
    // uploaded.
    EXPECT_FALSE(quad->IsUploaded());
    EXPECT_FALSE(indices->IsUploaded());
    // Drawing again works without a new memcpy, so the data comes from the kept local copies.
    EXPECT_TRUE(DrawsRedQuad(Device(), TestDevice(), quad, indices));
    EXPECT_EQ(40u, quad->GetOffset());
}
} // namespace
