// Scripted stand-ins for DirectDraw 7 and its surfaces, so the overlay renderer can be tested where
// the driver offers no overlay (as here): the caps and the accepted overlay formats are set by the
// test, surfaces hold their pixels in memory and record what was asked of them. The test owns the
// objects: AddRef/Release only count.
//
//   CFakeDirectDraw directDraw;
//   directDraw.AcceptOverlayFormat("YUY2");
//   ... renderer.Init(4, 2); directDraw.GetOverlayBackBuffer()->Pixels() ...
#pragma once

#include <windows.h>
#include <ddraw.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

// A surface over a byte vector whose size, pitch and format are fixed at construction; the test
// drives failure paths through the setters and reads counters and last arguments from the public
// fields.
class CFakeDirectDrawSurface : public IDirectDrawSurface7
{
public:
    CFakeDirectDrawSurface(uint32_t width, uint32_t height, uint32_t bytesPerPixel, const DDPIXELFORMAT& format);

    // Exposes the same bytes Lock hands out, padding included, so a test walks rows with GetPitch.
    std::vector<uint8_t>& Pixels() { return m_Pixels; }
    LONG GetPitch() const { return m_lPitch; }
    // A lost surface answers DDERR_SURFACELOST from IsLost and Lock until a Restore whose result
    // is DD_OK.
    void SetLost(bool lost) { m_bLost = lost; }
    // Returned by every later Restore; a failing value keeps a lost surface lost.
    void SetRestoreResult(HRESULT result) { m_hrRestore = result; }
    // Any value but DD_OK makes every later Lock fail with it, even on a surface that is not lost.
    void SetLockResult(HRESULT result) { m_hrLock = result; }
    // Not owned; GetAttachedSurface hands it out with an added count for a DDSCAPS_BACKBUFFER
    // request.
    void SetBackBuffer(CFakeDirectDrawSurface* backBuffer) { m_pBackBuffer = backBuffer; }

    // Counts every Restore, failing ones included.
    int nRestoreCalls = 0;
    // Counts every Flip; no surfaces are swapped.
    int nFlipCalls = 0;
    // Counts only accepted colour fills.
    int nFillCalls = 0;
    // UpdateOverlay counts and records only calls whose effects pass the size check, or that pass
    // none.
    int nUpdateOverlayCalls = 0;
    DWORD dwLastOverlayFlags = 0;
    // The destination colour key's low value from the last UpdateOverlay that passed effects.
    DWORD dwLastOverlayKey = 0;
    // Stored even when the Lock fails.
    DWORD dwLastLockFlags = 0;
    // Target of the last accepted UpdateOverlay, stored without AddRef.
    IDirectDrawSurface7* pLastOverlayTarget = nullptr;

    // Refuses every interface without writing to ppvObject.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override { return E_NOINTERFACE; }
    // The count starts at 1 and is only counted; reaching 0 frees nothing, since the owning fake
    // holds the object.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_uReferences; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_uReferences; }
    // Methods answering E_NOTIMPL are not scripted; code under test that calls one sees a failure.
    HRESULT STDMETHODCALLTYPE AddAttachedSurface(LPDIRECTDRAWSURFACE7) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddOverlayDirtyRect(LPRECT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Blt(LPRECT destRect, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags,
                                  LPDDBLTFX effects) override;
    HRESULT STDMETHODCALLTYPE BltBatch(LPDDBLTBATCH, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BltFast(DWORD, DWORD, LPDIRECTDRAWSURFACE7, LPRECT, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteAttachedSurface(DWORD, LPDIRECTDRAWSURFACE7) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumAttachedSurfaces(LPVOID, LPDDENUMSURFACESCALLBACK7) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumOverlayZOrders(DWORD, LPVOID, LPDDENUMSURFACESCALLBACK7) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE7, DWORD) override;
    HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* surface) override;
    HRESULT STDMETHODCALLTYPE GetBltStatus(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCaps(LPDDSCAPS2) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipper(LPDIRECTDRAWCLIPPER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetColorKey(DWORD, LPDDCOLORKEY) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDC(HDC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFlipStatus(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetOverlayPosition(LPLONG, LPLONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPalette(LPDIRECTDRAWPALETTE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPixelFormat(LPDDPIXELFORMAT format) override;
    HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC2) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Initialize(LPDIRECTDRAW, LPDDSURFACEDESC2) override { return E_NOTIMPL; }
    // Reflects only SetLost and a successful Restore.
    HRESULT STDMETHODCALLTYPE IsLost() override { return m_bLost ? DDERR_SURFACELOST : DD_OK; }
    HRESULT STDMETHODCALLTYPE Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event) override;
    HRESULT STDMETHODCALLTYPE ReleaseDC(HDC) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Restore() override;
    HRESULT STDMETHODCALLTYPE SetClipper(LPDIRECTDRAWCLIPPER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetColorKey(DWORD, LPDDCOLORKEY) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetOverlayPosition(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE) override { return E_NOTIMPL; }
    // Writes through the Lock pointer already land in the buffer, so there is nothing to commit.
    HRESULT STDMETHODCALLTYPE Unlock(LPRECT) override { return DD_OK; }
    HRESULT STDMETHODCALLTYPE UpdateOverlay(LPRECT sourceRect, LPDIRECTDRAWSURFACE7 target, LPRECT targetRect,
                                            DWORD flags, LPDDOVERLAYFX effects) override;
    HRESULT STDMETHODCALLTYPE UpdateOverlayDisplay(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UpdateOverlayZOrder(DWORD, LPDIRECTDRAWSURFACE7) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDDInterface(LPVOID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PageLock(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PageUnlock(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSurfaceDesc(LPDDSURFACEDESC2, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, LPVOID, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, LPVOID, LPDWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUniquenessValue(LPDWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ChangeUniquenessValue() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPriority(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPriority(LPDWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetLOD(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLOD(LPDWORD) override { return E_NOTIMPL; }

private:
    uint32_t m_nWidth;
    uint32_t m_nHeight;
    // Bytes per row: width × bytes per pixel + 12 of padding.
    LONG m_lPitch;
    DDPIXELFORMAT m_Format;
    // Pitch × height bytes, 0xCD until written or filled.
    std::vector<uint8_t> m_Pixels;
    // Null makes GetAttachedSurface answer DDERR_NOTFOUND.
    CFakeDirectDrawSurface* m_pBackBuffer = nullptr;
    bool m_bLost = false;
    HRESULT m_hrRestore = DD_OK;
    // DD_OK lets Lock go on to its other checks.
    HRESULT m_hrLock = DD_OK;
    ULONG m_uReferences = 1;
};

// The DirectDraw object: CreateSurface routes primary, overlay and other requests to surfaces this
// object owns, while GetCaps and SetCooperativeLevel report and record.
class CFakeDirectDraw : public IDirectDraw7
{
public:
    // A 64 x 32 primary surface in X8R8G8B8; the driver caps report a stretching overlay with a
    // destination colour key, and no overlay format is accepted until AcceptOverlayFormat. New
    // surfaces hold the bytes 0xCD until written or filled.
    CFakeDirectDraw();

    // Returned by reference so a test can change what GetCaps copies out, e.g. clear
    // DDCAPS_OVERLAY to take the no-overlay path.
    DDCAPS_DX7& Caps() { return m_Caps; }
    // Must be called before the overlay request whose format it admits.
    void AcceptOverlayFormat(const char* fourCC);
    // The one object returned for every DDSCAPS_PRIMARYSURFACE request.
    CFakeDirectDrawSurface* GetPrimary() { return m_pPrimary.get(); }
    // The front and back surface of the last overlay chain made; null before.
    CFakeDirectDrawSurface* GetOverlay() { return m_pOverlay.get(); }
    // Also the surface the overlay's GetAttachedSurface returns.
    CFakeDirectDrawSurface* GetOverlayBackBuffer() { return m_pBackBuffer.get(); }
    // Every description handed to CreateSurface, in order.
    const std::vector<DDSURFACEDESC2>& GetCreateCalls() const { return m_CreateCalls; }
    // Flags of the last SetCooperativeLevel; 0 before any.
    DWORD dwCooperativeFlags = 0;

    // Refuses every interface without writing to ppvObject.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override { return E_NOINTERFACE; }
    // Only counted; the test owns the object.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_uReferences; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_uReferences; }
    HRESULT STDMETHODCALLTYPE Compact() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateClipper(DWORD, LPDIRECTDRAWCLIPPER*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreatePalette(DWORD, LPPALETTEENTRY, LPDIRECTDRAWPALETTE*, IUnknown*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface,
                                            IUnknown* outer) override;
    HRESULT STDMETHODCALLTYPE DuplicateSurface(LPDIRECTDRAWSURFACE7, LPDIRECTDRAWSURFACE7*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDisplayModes(DWORD, LPDDSURFACEDESC2, LPVOID, LPDDENUMMODESCALLBACK2) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EnumSurfaces(DWORD, LPDDSURFACEDESC2, LPVOID, LPDDENUMSURFACESCALLBACK7) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FlipToGDISurface() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCaps(LPDDCAPS driverCaps, LPDDCAPS emulationCaps) override;
    HRESULT STDMETHODCALLTYPE GetDisplayMode(LPDDSURFACEDESC2) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFourCCCodes(LPDWORD, LPDWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetGDISurface(LPDIRECTDRAWSURFACE7*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMonitorFrequency(LPDWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetScanLine(LPDWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVerticalBlankStatus(WINBOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Initialize(GUID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RestoreDisplayMode() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD, DWORD, DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE WaitForVerticalBlank(DWORD, HANDLE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAvailableVidMem(LPDDSCAPS2, LPDWORD, LPDWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSurfaceFromDC(HDC, LPDIRECTDRAWSURFACE7*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RestoreAllSurfaces() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDeviceIdentifier(LPDDDEVICEIDENTIFIER2, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE StartModeTest(LPSIZE, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EvaluateMode(DWORD, DWORD*) override { return E_NOTIMPL; }

private:
    // Filled by the constructor; GetCaps copies it whole.
    DDCAPS_DX7 m_Caps = {};
    // Empty refuses every overlay request that names a pixel format.
    std::set<DWORD> m_AcceptedFormats;
    std::vector<DDSURFACEDESC2> m_CreateCalls;
    // Owned here, so counts reaching 0 free nothing.
    std::unique_ptr<CFakeDirectDrawSurface> m_pPrimary;
    std::unique_ptr<CFakeDirectDrawSurface> m_pOverlay;
    std::unique_ptr<CFakeDirectDrawSurface> m_pBackBuffer;
    // Each other surface lives as long as the fake, so its pointer stays valid across later
    // requests.
    std::vector<std::unique_ptr<CFakeDirectDrawSurface>> m_OtherSurfaces;
    ULONG m_uReferences = 1;
};
