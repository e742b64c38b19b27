// What the device manager tells before a device reset: every listener gives up the Direct3D
// resources the reset would invalidate. CDeviceObject is the one kind of listener; the manager knows
// its objects only through this, so the two units do not include each other.
#pragma once

class IDeviceLossListener
{
public:
    // Must not construct or destroy listeners: the manager is walking its list.
    virtual void OnDeviceLost() = 0;

protected:
    ~IDeviceLossListener() = default;
};
