// Base of every object that holds Direct3D resources a device reset would invalidate (default-pool
// textures, surfaces and buffers). It enters the device manager's list when constructed and leaves
// it when destroyed; OnDeviceLost releases the resources, which the owner creates again on next use.
#pragma once

class CDeviceObject
{
public:
    CDeviceObject();
    // A copy takes over the source's registration: the source leaves the list, the copy joins it.
    CDeviceObject(const CDeviceObject& source);
    CDeviceObject& operator=(const CDeviceObject&) = default;
    virtual ~CDeviceObject();

    // Must not construct or destroy device objects: the manager is walking its list.
    virtual void OnDeviceLost() = 0;
};
