/*
 * Each queued movement is a DIMOUSESTATE with only the three axes set, and GetDeviceState hands
 * them back one per successful call in the order they were queued. A scripted GetDeviceState
 * failure is checked before anything else, so while it is set no movement is used up. Acquire and
 * SetDataFormat only count their calls, and Acquire answers with its scripted result. Unacquire
 * and Poll succeed. Every other method answers E_NOTIMPL, as does QueryInterface with
 * E_NOINTERFACE, so engine code that calls them sees a failure.
 */
#include "FakeMouseDevice.h"

void CFakeMouseDevice::QueueMovement(LONG x, LONG y, LONG wheel)
{
    // The braces zero rgbButtons too, so a queued movement never carries a pressed button.
    DIMOUSESTATE state = {};
    state.lX = x;
    state.lY = y;
    state.lZ = wheel;
    m_Movements.push_back(state);
}

// Answers no interface at all, but clears the out pointer first so a caller that ignores the
// result does not read a stale value.
HRESULT CFakeMouseDevice::QueryInterface(REFIID, void** ppvObject)
{
    if (ppvObject)
        *ppvObject = nullptr;
    return E_NOINTERFACE;
}

HRESULT CFakeMouseDevice::Acquire()
{
    // Counted before the result is known, so refused acquisitions count as well.
    ++AcquireCalls;
    return AcquireResult;
}

HRESULT CFakeMouseDevice::GetDeviceState(DWORD cbData, LPVOID lpvData)
{
    // The scripted failure wins over argument checks: a bad size or null buffer still gets this
    // result, and the queue is left untouched.
    if (FAILED(GetDeviceStateResult))
        return GetDeviceStateResult;
    // Only the plain DIMOUSESTATE size is accepted; a caller asking for the larger DIMOUSESTATE2
    // layout gets DIERR_INVALIDPARAM and consumes nothing.
    if (cbData != sizeof(DIMOUSESTATE) || !lpvData)
        return DIERR_INVALIDPARAM;
    DIMOUSESTATE state = {};
    // Example: after QueueMovement(10, -5, 120) and QueueMovement(3, 0, 0), three calls yield (10,
    // -5, 120), then (3, 0, 0), then all zeros.
    if (!m_Movements.empty())
    {
        state = m_Movements.front();
        m_Movements.pop_front();
    }
    *static_cast<DIMOUSESTATE*>(lpvData) = state;
    return DI_OK;
}

HRESULT CFakeMouseDevice::SetDataFormat(LPCDIDATAFORMAT lpdf)
{
    // Compares addresses, not contents: only the library's own c_dfDIMouse counts as the mouse
    // format, and a copy of it counts as other.
    if (lpdf == &c_dfDIMouse)
        ++MouseFormatCalls;
    else
        ++OtherFormatCalls;
    return DI_OK;
}

// The rest of the interface is not used by the engine.
HRESULT CFakeMouseDevice::GetCapabilities(LPDIDEVCAPS) { return E_NOTIMPL; }
HRESULT CFakeMouseDevice::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA, LPVOID, DWORD) { return E_NOTIMPL; }
HRESULT CFakeMouseDevice::GetProperty(REFGUID, LPDIPROPHEADER) { return E_NOTIMPL; }
HRESULT CFakeMouseDevice::SetProperty(REFGUID, LPCDIPROPHEADER) { return E_NOTIMPL; }
// Succeeds without touching AcquireCalls, so releasing the device is never counted or refused.
HRESULT CFakeMouseDevice::Unacquire() { return DI_OK; }
HRESULT CFakeMouseDevice::GetDeviceData(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) { return E_NOTIMPL; }
HRESULT CFakeMouseDevice::SetEventNotification(HANDLE) { return E_NOTIMPL; }
// Returns failure, so any engine call that checks this result will see the cooperative level
// refused.
HRESULT CFakeMouseDevice::SetCooperativeLevel(HWND, DWORD) { return E_NOTIMPL; }
HRESULT CFakeMouseDevice::GetObjectInfo(LPDIDEVICEOBJECTINSTANCEA, DWORD, DWORD) { return E_NOTIMPL; }
HRESULT CFakeMouseDevice::GetDeviceInfo(LPDIDEVICEINSTANCEA) { return E_NOTIMPL; }
HRESULT CFakeMouseDevice::RunControlPanel(HWND, DWORD) { return E_NOTIMPL; }
HRESULT CFakeMouseDevice::Initialize(HINSTANCE, DWORD, REFGUID) { return E_NOTIMPL; }
HRESULT CFakeMouseDevice::CreateEffect(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT*, LPUNKNOWN) { return E_NOTIMPL; }
HRESULT CFakeMouseDevice::EnumEffects(LPDIENUMEFFECTSCALLBACKA, LPVOID, DWORD) { return E_NOTIMPL; }
HRESULT CFakeMouseDevice::GetEffectInfo(LPDIEFFECTINFOA, REFGUID) { return E_NOTIMPL; }
HRESULT CFakeMouseDevice::GetForceFeedbackState(LPDWORD) { return E_NOTIMPL; }
HRESULT CFakeMouseDevice::SendForceFeedbackCommand(DWORD) { return E_NOTIMPL; }
HRESULT CFakeMouseDevice::EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD)
{
    return E_NOTIMPL;
}
HRESULT CFakeMouseDevice::Escape(LPDIEFFESCAPE) { return E_NOTIMPL; }
// DI_NOEFFECT is a success code, so a caller that polls before reading state carries on to
// GetDeviceState.
HRESULT CFakeMouseDevice::Poll() { return DI_NOEFFECT; }
HRESULT CFakeMouseDevice::SendDeviceData(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) { return E_NOTIMPL; }
HRESULT CFakeMouseDevice::EnumEffectsInFile(LPCSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) { return E_NOTIMPL; }
HRESULT CFakeMouseDevice::WriteEffectToFile(LPCSTR, DWORD, LPDIFILEEFFECT, DWORD) { return E_NOTIMPL; }
HRESULT CFakeMouseDevice::BuildActionMap(LPDIACTIONFORMATA, LPCSTR, DWORD) { return E_NOTIMPL; }
HRESULT CFakeMouseDevice::SetActionMap(LPDIACTIONFORMATA, LPCSTR, DWORD) { return E_NOTIMPL; }
HRESULT CFakeMouseDevice::GetImageInfo(LPDIDEVICEIMAGEINFOHEADERA) { return E_NOTIMPL; }
