// Base of every object that holds Direct3D resources a device reset would invalidate (default-pool
// textures, surfaces and buffers). It enters the device manager's list when constructed and leaves
// it when destroyed; OnDeviceLost releases the resources, which the owner creates again on next use.
#pragma once

#include "Engine/Graphics/DeviceLossListener.h"

class CDeviceObject : public IDeviceLossListener
{
public:
    CDeviceObject();
    // A copy takes over the source's registration: the source leaves the list, the copy joins it.
    CDeviceObject(const CDeviceObject& source);
    CDeviceObject& operator=(const CDeviceObject&) = default;
    virtual ~CDeviceObject();
};
