// The system mouse read through DirectInput 8, for the free-fly debug camera. Both objects are
// process-wide and made on first use: GetDirectInput holds the DirectInput object, GetMouseDevice
// the mouse device on it with running totals of its movement. Device creation sets the data format
// again and acquires the mouse (Acquire); the camera polls it on its timer:
//   const CMouseDevice::Totals& totals = GetMouseDevice()->Poll();
#pragma once

#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Singleton.h"

#include <cstdint>

struct IDirectInput8A;
struct IDirectInputDevice8A;

class CDirectInput : public singleton<CDirectInput>
{
public:
    // Creates the DirectInput object for the program's module; a failure is logged and leaves the
    // object without an interface.
    CDirectInput();
    // Takes a reference to the given interface (null for none).
    explicit CDirectInput(IDirectInput8A* directInput);
    // Releases the interface.
    ~CDirectInput();
    CDirectInput(const CDirectInput&) = delete;
    CDirectInput& operator=(const CDirectInput&) = delete;

    IDirectInput8A* GetInterface() const { return m_pDirectInput.Get(); }

private:
    ComRef<IDirectInput8A> m_pDirectInput;
};

class CMouseDevice : public singleton<CMouseDevice>
{
public:
    // x, y and wheel movement summed over every poll; the fourth stays 0.
    using Totals = int32_t[4];

    // The system mouse on GetDirectInput's interface with the standard mouse data format; without
    // an interface, or when the device cannot be made, there is no device.
    CMouseDevice();
    // Takes a reference to the given device (null for none) and sets nothing on it.
    explicit CMouseDevice(IDirectInputDevice8A* device);
    // Releases the device without unacquiring it.
    ~CMouseDevice();
    CMouseDevice(const CMouseDevice&) = delete;
    CMouseDevice& operator=(const CMouseDevice&) = delete;

    IDirectInputDevice8A* GetDevice() const { return m_pDevice.Get(); }
    // Sets the standard mouse data format again and acquires the mouse; a refusal is logged.
    // Nothing without a device.
    void Acquire();
    // Adds the movement since the last poll to the totals; without a device, or when the device
    // does not answer, they stay.
    const Totals& Poll();
    const Totals& GetTotals() const { return m_Totals; }

private:
    ComRef<IDirectInputDevice8A> m_pDevice;
    Totals m_Totals = {};
};

// The process's DirectInput object and mouse device, made on first use (null once the process is
// shutting down).
CDirectInput* GetDirectInput();
CMouseDevice* GetMouseDevice();
