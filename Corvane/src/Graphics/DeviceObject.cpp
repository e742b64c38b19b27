#include "Engine/Graphics/DeviceObject.h"

#include "Engine/Graphics/DeviceManager.h"

CDeviceObject::CDeviceObject()
{
    if (CDeviceManager* const pManager = CDeviceManager::GetInstance())
        pManager->RegisterDeviceObject(this);
}

CDeviceObject::CDeviceObject(const CDeviceObject& source)
{
    if (CDeviceManager* const pManager = CDeviceManager::GetInstance())
    {
        pManager->UnregisterDeviceObject(const_cast<CDeviceObject*>(&source));
        pManager->RegisterDeviceObject(this);
    }
}

CDeviceObject::~CDeviceObject()
{
    // Null only once the singletons are closed at process exit: a static destroyed that late has
    // nothing left to leave.
    if (CDeviceManager* const pManager = CDeviceManager::GetInstance())
        pManager->UnregisterDeviceObject(this);
}
