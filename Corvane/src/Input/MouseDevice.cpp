/*
 * Wraps DirectInput 8 for the system mouse. CDirectInput holds the IDirectInput8A interface, and
 * CMouseDevice asks the CDirectInput instance for the mouse device, then accumulates each read's
 * relative motion into running totals. Both classes also take an existing interface in a second
 * constructor, which the tests use to pass fakes; the tests show the holder releasing it when
 * destroyed. If a creation step fails, the pointer is left empty, and Acquire and Poll then return
 * without touching any device.
 */
#include "Engine/Input/MouseDevice.h"

#include "Engine/Utils/Log.h"

#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>

CDirectInput::CDirectInput()
{
    // The program's own module: the instance handle a Windows program receives in WinMain.
    const HRESULT result = DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                              reinterpret_cast<void**>(&m_pDirectInput), nullptr);
    // A call that reports success but still leaves no interface counts as a failure, so later code
    // only has to test the pointer.
    if (FAILED(result) || !m_pDirectInput)
    {
        m_pDirectInput.Reset();
        LogPrint(GlobalLog, "Failed to create DirectInput8\n");
    }
}

CDirectInput::CDirectInput(IDirectInput8A* directInput) : m_pDirectInput(directInput)
{
}

CDirectInput::~CDirectInput() = default;

CMouseDevice::CMouseDevice()
{
    IDirectInput8A* const directInput = GetDirectInput() ? GetDirectInput()->GetInterface() : nullptr;
    if (!directInput)
        return;
    if (FAILED(directInput->CreateDevice(GUID_SysMouse, &m_pDevice, nullptr)) || !m_pDevice)
    {
        m_pDevice.Reset();
        return;
    }
    m_pDevice->SetDataFormat(&c_dfDIMouse);
}

CMouseDevice::CMouseDevice(IDirectInputDevice8A* device) : m_pDevice(device)
{
}

CMouseDevice::~CMouseDevice() = default;

void CMouseDevice::Acquire()
{
    if (!m_pDevice)
        return;
    // The mouse format is set again before every acquire, not only at construction.
    m_pDevice->SetDataFormat(&c_dfDIMouse);
    const HRESULT result = m_pDevice->Acquire();
    if (FAILED(result))
        LogPrint(GlobalLog, "Failed to acquire the mouse: 0x%08lX\n", static_cast<unsigned long>(result));
}

const CMouseDevice::Totals& CMouseDevice::Poll()
{
    if (!m_pDevice)
        return m_Totals;
    DIMOUSESTATE state = {};
    if (FAILED(m_pDevice->GetDeviceState(sizeof(state), &state)))
        return m_Totals;
    // Totals only change by the deltas of a successful read, so a failed read, such as lost input,
    // leaves them as they were.
    m_Totals[0] += state.lX;
    m_Totals[1] += state.lY;
    m_Totals[2] += state.lZ;
    return m_Totals;
}

CDirectInput* GetDirectInput()
{
    return CDirectInput::GetInstance();
}

CMouseDevice* GetMouseDevice()
{
    return CMouseDevice::GetInstance();
}
