// A scripted stand-in for the DirectInput mouse: it hands out queued movements from GetDeviceState
// (nothing once the queue is empty), can refuse the state or the acquisition, and counts the data
// formats set and the acquisitions. The test owns it: AddRef and Release only count.
//   CFakeMouseDevice fake;
//   CMouseDevice::ReplaceInstance(std::make_unique<CMouseDevice>(&fake));
//   fake.QueueMovement(10, -5, 120);
#pragma once

// Must come before dinput.h so the header declares the version 8 interfaces, including
// IDirectInputDevice8A that the class implements.
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>

#include <deque>

class CFakeMouseDevice : public IDirectInputDevice8A
{
public:
    // x and y go into lX and lY, wheel into lZ; each call queues exactly one state for one later
    // GetDeviceState.
    void QueueMovement(LONG x, LONG y, LONG wheel);

    // Any failing HRESULT here is returned by every GetDeviceState until the test resets it; a
    // success value other than DI_OK is not passed on, since a successful read always answers
    // DI_OK.
    HRESULT GetDeviceStateResult = DI_OK;
    // Returned unchanged on each Acquire, success codes included.
    HRESULT AcquireResult = DI_OK;
    // Counts every Acquire call, whatever AcquireResult says.
    int AcquireCalls = 0;
    // Calls of SetDataFormat with the standard mouse format, and with any other.
    int MouseFormatCalls = 0;
    int OtherFormatCalls = 0;
    // AddRef calls minus Release calls so far, letting a test check that the engine's references
    // balance.
    ULONG GetReferences() const { return m_uReferences; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_uReferences; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_uReferences; }
    HRESULT STDMETHODCALLTYPE GetCapabilities(LPDIDEVCAPS lpDIDevCaps) override;
    HRESULT STDMETHODCALLTYPE EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA lpCallback, LPVOID pvRef,
                                          DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE GetProperty(REFGUID rguidProp, LPDIPROPHEADER pdiph) override;
    HRESULT STDMETHODCALLTYPE SetProperty(REFGUID rguidProp, LPCDIPROPHEADER pdiph) override;
    HRESULT STDMETHODCALLTYPE Acquire() override;
    HRESULT STDMETHODCALLTYPE Unacquire() override;
    // Reads into the caller's buffer only when cbData is sizeof(DIMOUSESTATE).
    HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD cbData, LPVOID lpvData) override;
    HRESULT STDMETHODCALLTYPE GetDeviceData(DWORD cbObjectData, LPDIDEVICEOBJECTDATA rgdod, LPDWORD pdwInOut,
                                            DWORD dwFlags) override;
    // Always answers DI_OK, whichever format is passed; only the two counters record which one it
    // was.
    HRESULT STDMETHODCALLTYPE SetDataFormat(LPCDIDATAFORMAT lpdf) override;
    HRESULT STDMETHODCALLTYPE SetEventNotification(HANDLE hEvent) override;
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND hwnd, DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE GetObjectInfo(LPDIDEVICEOBJECTINSTANCEA pdidoi, DWORD dwObj, DWORD dwHow) override;
    HRESULT STDMETHODCALLTYPE GetDeviceInfo(LPDIDEVICEINSTANCEA pdidi) override;
    HRESULT STDMETHODCALLTYPE RunControlPanel(HWND hwndOwner, DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE hinst, DWORD dwVersion, REFGUID rguid) override;
    HRESULT STDMETHODCALLTYPE CreateEffect(REFGUID rguid, LPCDIEFFECT lpeff, LPDIRECTINPUTEFFECT* ppdeff,
                                           LPUNKNOWN punkOuter) override;
    HRESULT STDMETHODCALLTYPE EnumEffects(LPDIENUMEFFECTSCALLBACKA lpCallback, LPVOID pvRef,
                                          DWORD dwEffType) override;
    HRESULT STDMETHODCALLTYPE GetEffectInfo(LPDIEFFECTINFOA pdei, REFGUID rguid) override;
    HRESULT STDMETHODCALLTYPE GetForceFeedbackState(LPDWORD pdwOut) override;
    HRESULT STDMETHODCALLTYPE SendForceFeedbackCommand(DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK lpCallback, LPVOID pvRef,
                                                       DWORD fl) override;
    HRESULT STDMETHODCALLTYPE Escape(LPDIEFFESCAPE pesc) override;
    // Answers DI_NOEFFECT rather than an error.
    HRESULT STDMETHODCALLTYPE Poll() override;
    HRESULT STDMETHODCALLTYPE SendDeviceData(DWORD cbObjectData, LPCDIDEVICEOBJECTDATA rgdod, LPDWORD pdwInOut,
                                             DWORD fl) override;
    HRESULT STDMETHODCALLTYPE EnumEffectsInFile(LPCSTR lpszFileName, LPDIENUMEFFECTSINFILECALLBACK pec, LPVOID pvRef,
                                                DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE WriteEffectToFile(LPCSTR lpszFileName, DWORD dwEntries, LPDIFILEEFFECT rgDiFileEft,
                                                DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE BuildActionMap(LPDIACTIONFORMATA lpdiaf, LPCSTR lpszUserName, DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE SetActionMap(LPDIACTIONFORMATA lpdiaf, LPCSTR lpszUserName, DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE GetImageInfo(LPDIDEVICEIMAGEINFOHEADERA lpdiDevImageInfoHeader) override;

private:
    // Starts at zero, not one, and reaching zero frees nothing; a Release without a matching
    // AddRef wraps the unsigned count.
    ULONG m_uReferences = 0;
    // First in, first out: QueueMovement pushes at the back and GetDeviceState takes from the
    // front.
    std::deque<DIMOUSESTATE> m_Movements;
};
