/*
 * Blurs a texture by drawing it again and again into a pair of render targets. Each pass sums n
 * copies of its input, each shifted by an offset from a shared jitter table and weighted 1/n, and
 * the next pass reads what the last one wrote. SetBlurLevel or SetParameters choose the passes,
 * samples and spread. Render saves the caller's targets and viewport, runs the passes, puts them
 * back, and returns the texture that holds the result. The jitter and level tables are
 * process-wide, and once a target, viewport or pass step fails, m_bOk turns false and Render
 * returns null from then on.
 */
#include "Engine/Graphics/BlurRender.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/FloatMath.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Singleton.h"

#include <algorithm>
#include <cmath>

namespace
{
// The number of jitter pairs; sample indices past it wrap around to the start.
constexpr size_t kJitterCount = 10000;
constexpr DWORD kSingleFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;
// Six floats of four bytes each: x, y, z and rhw, then one u, v pair.
constexpr UINT kSingleStride = 24;

struct BlurLevelTable
{
    int32_t passesAtFull;
    int32_t samplesAtFull;
    float spreadStep;
    int32_t fullLevel;
};
constexpr BlurLevelTable kDefaultLevelTable = {5, 4, 0.0001f, 5};

// The tables every blur shares, kept for the process. Blurs are made and drawn while the singletons
// live, never after they are closed at exit.
struct BlurTables : singleton<BlurTables>
{
    BlurLevelTable level = kDefaultLevelTable;
    std::vector<std::pair<float, float>> jitter;
};

// Both accessors reach the one BlurTables instance, so every blur reads the same tables.
BlurLevelTable& LevelTable()
{
    return BlurTables::GetInstance()->level;
}

std::vector<std::pair<float, float>>& JitterTable()
{
    return BlurTables::GetInstance()->jitter;
}

// Each new blur refills the shared table, so every blur then draws with the new offsets.
void RefillJitterTable()
{
    std::vector<std::pair<float, float>>& table = JitterTable();
    table.clear();
    table.reserve(kJitterCount);
    for (size_t i = 0; i < kJitterCount; ++i)
    {
        const float x = GaussianRandom();
        const float y = GaussianRandom();
        table.emplace_back(x, y);
    }
}

// Clamps to 0..255 with rounding: 0.25 gives 63.75 + 0.5, which truncates to 64, and 1/3 gives 85.
DWORD WeightByte(float w)
{
    if (w >= 1.0f)
        return 255;
    if (w <= 0.0f)
        return 0;
    return DWORD(w * 255.0f + 0.5f);
}

// The quad's corners in drawing order: top-left, top-right, bottom-right, top-left, bottom-right,
// bottom-left; 0 picks left or top, 1 right or bottom.
constexpr int kCorners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};

// The internal-error lines of the blur: fixed numbers, so that a log read next to older logs keeps
// meaning the same check.
enum EBlurErrorLine : unsigned
{
    kBlurLineRememberTarget = 612,
    kBlurLineRememberDepth = 619,
    kBlurLinePassTarget = 778,
    kBlurLinePassViewport = 794,
    kBlurLineRestoreTargets = 1058,
    kBlurLineRestoreViewport = 1064,
    kBlurLineFirstPass = 1097,
    kBlurLineLaterPass = 1106,
};

void LogBlurError(EBlurErrorLine line)
{
    LogInternalError("Corvane\\src\\Graphics\\BlurRender", line);
}

CDeviceManager& Manager()
{
    return *CDeviceManager::GetInstance();
}
} // namespace

CRandomBlur::CRandomBlur(IDirect3DDevice9* device, IDirect3DTexture9* source, bool staticSource)
    : m_pDevice(device), m_pSource(source), m_bStaticSource(staticSource)
{
    CDeviceManager::GetInstance();
    // Without a device or a source the blur is marked failed and nothing else is set up; Render
    // then returns null.
    if (!device || !source)
    {
        m_bOk = false;
        return;
    }
    RememberTargets(true);
    if (FAILED(device->GetViewport(&m_SavedViewport)))
        m_bOk = false;

    D3DSURFACE_DESC desc = {};
    source->GetLevelDesc(0, &desc);
    m_uWidth = desc.Width;
    m_uHeight = desc.Height;
    if (!m_uWidth || !m_uHeight)
        LogPrint(GlobalLog, "CRandomBlur constructor. Width: %u; Height: %u\n", m_uWidth, m_uHeight);
    // Both targets match the source's first level in size and format, so a pass can read one while
    // it writes the other.
    for (CountedRef<CManagedTexture>& target : m_Targets)
        target = MakeCounted<CManagedTexture>(m_uWidth, m_uHeight, desc.Format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);

    m_BlurRect = {0, 0, LONG(m_uWidth), LONG(m_uHeight)};
    m_BlurViewport = {0, 0, m_uWidth, m_uHeight, 0.0f, 1.0f};

    RefillJitterTable();
    // Constructing a blur also resets the shared level table to its defaults, which drops any
    // SetBlurLevelTable values.
    LevelTable() = kDefaultLevelTable;

    D3DCAPS9 caps = {};
    device->GetDeviceCaps(&caps);
    m_uMaxTextures = caps.MaxSimultaneousTextures;
    // Room for the six vertices of one quad, each with as many texture coordinate pairs as the
    // device has texture stages; RenderSampleGroup writes into it.
    m_Vertices.assign(6 * (2 * m_uMaxTextures + 4), 0.0f);
}

const std::vector<std::pair<float, float>>& CRandomBlur::GetJitterTable()
{
    return JitterTable();
}

// logFailures is true only from the constructor; the repeated calls from Render stay silent.
void CRandomBlur::RememberTargets(bool logFailures)
{
    // Kept without a reference: the device holds its targets for as long as they are set.
    ComRef<IDirect3DSurface9> renderTarget;
    if (SUCCEEDED(m_pDevice->GetRenderTarget(0, &renderTarget)))
    {
        m_pSavedRenderTarget = renderTarget.Get();
    }
    else
    {
        if (logFailures)
            LogBlurError(kBlurLineRememberTarget);
        m_bOk = false;
    }
    ComRef<IDirect3DSurface9> depth;
    const HRESULT hr = m_pDevice->GetDepthStencilSurface(&depth);
    if (SUCCEEDED(hr))
    {
        m_pSavedDepthSurface = depth.Get();
    }
    else if (hr == D3DERR_NOTFOUND)
    {
        // No depth surface is set: restoring puts back that none is.
        m_pSavedDepthSurface = nullptr;
    }
    else
    {
        if (logFailures)
            LogBlurError(kBlurLineRememberDepth);
        m_bOk = false;
    }
}

void CRandomBlur::SetParameters(int32_t passCount, int32_t samplesPerPass, float spread)
{
    // Any change drops a cached result; a NaN spread compares unequal to itself, so it always
    // drops it.
    if (passCount != m_iPassCount || samplesPerPass != m_iSamplesPerPass || !(spread == m_fSpread))
        m_bRendered = false;
    // Negative counts become 0, which makes Render hand back the source unblurred.
    m_iPassCount = std::max(passCount, 0);
    m_iSamplesPerPass = std::max(samplesPerPass, 0);
    m_fSpread = spread;
}

void CRandomBlur::SetBlurLevel(int32_t level)
{
    // The first call always drops the cache, whatever level was held before.
    if (!m_bLevelSet || level != m_iLevel)
        m_bRendered = false;
    m_bLevelSet = true;
    m_iLevel = level;
    const BlurLevelTable& table = LevelTable();
    if (level <= 0)
    {
        m_iPassCount = 0;
        m_iSamplesPerPass = 0;
        m_fSpread = 0.0f;
    }
    else if (level < table.fullLevel)
    {
        // Below the full level, passes and samples scale down and truncate. At level 3 with the
        // defaults the fraction is 0.6, which gives 3 passes and int(2.4) = 2 samples, with a tiny
        // spread.
        const float fraction = float(level) * (1.0f / float(table.fullLevel));
        m_iPassCount = int32_t(float(table.passesAtFull) * fraction);
        m_iSamplesPerPass = int32_t(float(table.samplesAtFull) * fraction);
        m_fSpread = 0.000001f;
    }
    else
    {
        // From the full level up the counts stay fixed and only the spread grows: level 7 gives 2
        // × 0.0001 + 0.000001.
        m_iPassCount = table.passesAtFull;
        m_iSamplesPerPass = table.samplesAtFull;
        m_fSpread = float(level - table.fullLevel) * table.spreadStep + 0.000001f;
    }
}

void CRandomBlur::SetBlurLevelTable(int32_t passesAtFull, int32_t samplesAtFull, float spreadStep, int32_t fullLevel)
{
    // Takes effect at the next SetBlurLevel call; counts already set stay as they are, and the
    // next blur that is constructed resets the table.
    LevelTable() = {passesAtFull, samplesAtFull, spreadStep, fullLevel};
}

void CRandomBlur::SetSourceTexture(IDirect3DTexture9* texture)
{
    // Only marks the source as changed, which lets Render draw a static source again instead of
    // returning its cached result.
    m_pSource = texture;
    m_bSourceChanged = true;
}

IDirect3DTexture9* CRandomBlur::GetTargetTexture(int index)
{
    // Only the low bit of the index counts, so any index picks one of the two targets; the result
    // is null when that target was not made.
    CManagedTexture* target = m_Targets[index & 1].Get();
    return target ? target->GetTexture() : nullptr;
}

IDirect3DTexture9* CRandomBlur::Render()
{
    if (!m_bOk)
        return nullptr;
    // Targets and viewport are taken again on each call, so the ones restored are the caller's
    // current ones.
    RememberTargets(false);
    if (FAILED(m_pDevice->GetViewport(&m_SavedViewport)))
        m_bOk = false;

    // With no passes, no samples or a near-zero spread, the source itself is the result and
    // nothing is drawn.
    if (m_iSamplesPerPass == 0 || m_iPassCount == 0 || std::fabs(m_fSpread) < 1e-7f)
    {
        RestoreTargets();
        return m_pSource;
    }
    // A device loss takes the result with the targets: a static source is then drawn again.
    const CManagedTexture* result = m_Targets[(m_iPassCount + 1) % 2].Get();
    // The last pass writes target (passCount - 1) mod 2, which equals (passCount + 1) mod 2: with
    // 3 passes that is target 0. A static source with an unchanged, still-present result skips all
    // drawing.
    if (m_bStaticSource && m_bRendered && !m_bSourceChanged && result && result->HasTexture())
        return GetTargetTexture((m_iPassCount + 1) % 2);

    m_bSourceChanged = false;
    // Pass 0 reads the source and writes target 0.
    if (FAILED(RenderPass(m_pSource, m_Targets[0].Get(), 0)))
    {
        LogBlurError(kBlurLineFirstPass);
        m_bOk = false;
        // The caller's targets are put back even when the first pass fails.
        RestoreTargets();
        return nullptr;
    }
    for (int32_t pass = 1; pass < m_iPassCount; ++pass)
    {
        // Pass p reads the target that pass p - 1 wrote and writes the other one, so 3 passes go
        // source to 0, 0 to 1, then 1 to 0.
        if (FAILED(RenderPass(GetTargetTexture((pass + 1) % 2), m_Targets[pass % 2].Get(), pass)))
        {
            LogBlurError(kBlurLineLaterPass);
            m_bOk = false;
            RestoreTargets();
            return nullptr;
        }
    }
    if (FAILED(RestoreTargets()))
        return nullptr;
    // Set only after every pass and the restore succeed, so a failed run is never reused as a
    // cache.
    m_bRendered = true;
    return GetTargetTexture((m_iPassCount + 1) % 2);
}

std::pair<float, float> CRandomBlur::PassMean(int32_t pass) const
{
    const std::vector<std::pair<float, float>>& table = JitterTable();
    const int32_t n = m_iSamplesPerPass;
    float mx = 0.0f;
    float my = 0.0f;
    for (int32_t k = 0; k < n; ++k)
    {
        const auto& e = table[size_t(n * pass + k) % table.size()];
        mx += e.first;
        my += e.second;
    }
    // The average of the pass's n jitter entries. n is never 0 here, because Render returns before
    // any pass when the sample count is 0.
    return {mx / float(n), my / float(n)};
}

// Centred on the pass's mean, so a pass does not move the picture; the half texel maps texels to
// pixels.
std::pair<float, float> CRandomBlur::SampleOffset(int32_t pass, int32_t sample,
                                                  const std::pair<float, float>& mean) const
{
    const std::vector<std::pair<float, float>>& table = JitterTable();
    // Pass p uses entries n·p through n·p + n - 1, wrapping past the table's end, so each pass
    // draws its own run of offsets.
    const auto& e = table[size_t(m_iSamplesPerPass * pass + sample) % table.size()];
    return {(e.first - mean.first) * m_fSpread + 0.5f / float(m_uWidth),
            (e.second - mean.second) * m_fSpread + 0.5f / float(m_uHeight)};
}

HRESULT CRandomBlur::RenderPass(IDirect3DTexture9* source, CManagedTexture* destination, int32_t pass)
{
    IDirect3DTexture9* target = destination ? destination->GetTexture() : nullptr;
    ComRef<IDirect3DSurface9> surface;
    HRESULT hr = target ? target->GetSurfaceLevel(0, &surface) : E_FAIL;
    if (SUCCEEDED(hr))
        hr = m_pDevice->SetRenderTarget(0, surface.Get());
    if (SUCCEEDED(hr))
        hr = m_pDevice->SetDepthStencilSurface(nullptr);
    if (FAILED(hr))
    {
        LogBlurError(kBlurLinePassTarget);
        m_bOk = false;
        return hr;
    }

    hr = m_pDevice->SetViewport(&m_BlurViewport);
    if (FAILED(hr))
    {
        D3DSURFACE_DESC desc = {};
        if (source)
            source->GetLevelDesc(0, &desc);
        LogPrint(GlobalLog, "ViewPort.W = %i, ViewPort.H = %i \n", int(m_BlurViewport.Width),
                 int(m_BlurViewport.Height));
        LogPrint(GlobalLog, " Texture.W = %i,  Texture.H = %i \n", int(desc.Width), int(desc.Height));
        LogBlurError(kBlurLinePassViewport);
        m_bOk = false;
        return hr;
    }

    // Cleared to opaque black because every sample is added on top of it.
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);

    CDeviceManager& manager = Manager();
    manager.PushStates();
    manager.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    manager.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    manager.SetRenderState(D3DRS_ZENABLE, FALSE);
    manager.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    // ONE/ONE blending adds each draw into the target; since each sample carries weight 1/n, n
    // samples sum to their average.
    manager.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);

    const int32_t n = m_iSamplesPerPass;
    const float weight = 1.0f / float(n);
    const std::pair<float, float> mean = PassMean(pass);
    for (int32_t i = 0; i < n;)
    {
        // A group draws several samples in one quad through several texture stages. The last lone
        // sample, or every sample on a single-stage device, goes through RenderSampleSingle. With
        // 7 samples and 4 stages this gives a group of 4, then a group of 3.
        if (n - i > 1 && m_uMaxTextures > 1)
        {
            const int32_t count = std::min<int32_t>(n - i, int32_t(m_uMaxTextures));
            RenderSampleGroup(i, count, pass, source, weight);
            i += count;
        }
        else
        {
            const std::pair<float, float> offset = SampleOffset(pass, i, mean);
            RenderSampleSingle(offset.first, offset.second, source, weight);
            i += 1;
        }
    }
    manager.PopStates();
    return S_OK;
}

// States shared by both draw paths: fixed-function drawing with no fog, depth test, depth write or
// depth bias.
void CRandomBlur::SetDrawStates() const
{
    CDeviceManager& manager = Manager();
    manager.SetRenderState(D3DRS_FOGENABLE, FALSE);
    manager.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    manager.SetRenderState(D3DRS_ZENABLE, FALSE);
    manager.SetRenderState(D3DRS_DEPTHBIAS, 0);
    manager.SetVertexShader(nullptr);
    manager.SetPixelShader(nullptr);
}

HRESULT CRandomBlur::RenderSampleSingle(float u, float v, IDirect3DTexture9* texture, float weight)
{
    CDeviceManager& manager = Manager();
    manager.PushStates();
    SetDrawStates();
    const DWORD c = WeightByte(weight);
    manager.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    manager.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
    manager.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    m_pDevice->SetTexture(0, texture);
    manager.SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_ARGB(255, c, c, c));
    manager.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    manager.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    // A weight of 1 (one sample) passes the texture straight through; otherwise the texture color
    // is scaled by the weight held in the texture factor.
    manager.SetTextureStageState(0, D3DTSS_COLOROP,
                                 std::fabs(1.0f - weight) < 0.00001f ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
    manager.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    manager.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    manager.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    manager.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);

    float vertices[6][6];
    // A pre-transformed quad covering the blur rectangle, its texture coordinates shifted by the
    // sample offset; mirror addressing fills in for coordinates pushed past the edges.
    for (int i = 0; i < 6; ++i)
    {
        const int* corner = kCorners[i];
        vertices[i][0] = float(corner[0] ? m_BlurRect.right : m_BlurRect.left);
        vertices[i][1] = float(corner[1] ? m_BlurRect.bottom : m_BlurRect.top);
        vertices[i][2] = 0.0f;
        vertices[i][3] = 1.0f;
        vertices[i][4] = float(corner[0]) + u;
        vertices[i][5] = float(corner[1]) + v;
    }
    m_pDevice->SetFVF(kSingleFvf);
    const HRESULT hr = m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices, kSingleStride);
    m_pDevice->SetTexture(0, nullptr);
    manager.PopStates();
    return hr;
}

HRESULT CRandomBlur::RenderSampleGroup(int32_t start, int32_t count, int32_t pass, IDirect3DTexture9* texture,
                                       float weight)
{
    // Refuses a group that the texture stages of one quad cannot hold.
    if (count < 2 || count > int32_t(m_uMaxTextures))
        return E_FAIL;
    CDeviceManager& manager = Manager();
    manager.PushStates();
    SetDrawStates();

    const std::pair<float, float> mean = PassMean(pass);
    const size_t floatsPerVertex = 2 * m_uMaxTextures + 4;
    // Each vertex holds x, y, z and rhw, then one u, v pair per sample in the group; pairs past
    // count keep whatever the buffer held.
    for (int i = 0; i < 6; ++i)
    {
        float* vertex = &m_Vertices[i * floatsPerVertex];
        const int* corner = kCorners[i];
        vertex[0] = float(corner[0] ? m_BlurRect.right : m_BlurRect.left);
        vertex[1] = float(corner[1] ? m_BlurRect.bottom : m_BlurRect.top);
        vertex[2] = 0.0f;
        vertex[3] = 1.0f;
        for (int32_t s = 0; s < count; ++s)
        {
            const std::pair<float, float> offset = SampleOffset(pass, start + s, mean);
            vertex[4 + 2 * s] = float(corner[0]) + offset.first;
            vertex[5 + 2 * s] = float(corner[1]) + offset.second;
        }
    }

    const DWORD c = WeightByte(weight);
    // The weight goes into alpha too, because later stages read it back as the current alpha.
    manager.SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_ARGB(c, c, c, c));
    for (int32_t s = 0; s < count; ++s)
    {
        // Stage 0 weights the first copy; every later stage adds current alpha (the weight) times
        // its own copy.
        const bool first = s == 0;
        manager.SetTextureStageState(s, D3DTSS_COLORARG1, first ? D3DTA_TEXTURE : D3DTA_CURRENT);
        manager.SetTextureStageState(s, D3DTSS_COLORARG2, first ? D3DTA_TFACTOR : D3DTA_TEXTURE);
        manager.SetTextureStageState(s, D3DTSS_COLOROP, first ? D3DTOP_MODULATE : D3DTOP_MODULATEALPHA_ADDCOLOR);
        manager.SetTextureStageState(s, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
        // Every stage's alpha stays the texture factor, which keeps the current alpha equal to the
        // weight for the next stage.
        manager.SetTextureStageState(s, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        manager.SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
        manager.SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
        manager.SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, s);
        m_pDevice->SetTexture(s, texture);
    }
    // The stage after the group is disabled so the stage chain ends there; with eight stages in
    // use there is no further stage to disable.
    if (count < 8)
    {
        manager.SetTextureStageState(count, D3DTSS_COLOROP, D3DTOP_DISABLE);
        manager.SetTextureStageState(count, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }

    // The format always declares one coordinate set per device stage to match floatsPerVertex,
    // whatever the count is; the stride is four bytes per float.
    m_pDevice->SetFVF(D3DFVF_XYZRHW | GetTextureFVF(int32_t(m_uMaxTextures)));
    const HRESULT hr =
        m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, m_Vertices.data(), UINT(4 * floatsPerVertex));
    manager.PopStates();
    return hr;
}

// D3DFVF_TEXn equals n times D3DFVF_TEX1, so 3 gives D3DFVF_TEX3; counts outside 0..8 are logged
// and give no coordinates.
DWORD CRandomBlur::GetTextureFVF(int32_t textureCount)
{
    if (textureCount == 0)
        return 0;
    if (textureCount < 0 || textureCount > 8)
    {
        LogPrint(GlobalLog, "CRandomBlur::GetTextureFVF bad texture count %d.\n", int(textureCount));
        return 0;
    }
    return DWORD(textureCount) * D3DFVF_TEX1;
}

// Puts back what RememberTargets and Render saved: the render target and depth surface first, then
// the viewport, since setting a render target resets the viewport to that target's size.
HRESULT CRandomBlur::RestoreTargets()
{
    HRESULT hr = m_pDevice->SetRenderTarget(0, m_pSavedRenderTarget);
    if (SUCCEEDED(hr))
        hr = m_pDevice->SetDepthStencilSurface(m_pSavedDepthSurface);
    if (FAILED(hr))
    {
        LogBlurError(kBlurLineRestoreTargets);
        m_bOk = false;
        return hr;
    }
    hr = m_pDevice->SetViewport(&m_SavedViewport);
    if (FAILED(hr))
    {
        LogBlurError(kBlurLineRestoreViewport);
        m_bOk = false;
        return hr;
    }
    return S_OK;
}
