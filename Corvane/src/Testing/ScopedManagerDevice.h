// Hands the process-wide device manager another device (usually a CRecordingDevice) for the
// lifetime of this object and gives it back its previous device afterwards:
//
//   CRecordingDevice device;
//   const CScopedManagerDevice scope(&device);
//   DrawSomething();   // reaches `device` through CDeviceManager::GetInstance()
#pragma once

#include "Engine/Graphics/DeviceManager.h"

class CScopedManagerDevice
{
public:
    explicit CScopedManagerDevice(IDirect3DDevice9* pDevice)
        : m_pManager(CDeviceManager::GetInstance()), m_pSaved(m_pManager->GetDevice())
    {
        m_pManager->SetDevice(pDevice);
    }
    ~CScopedManagerDevice()
    {
        m_pManager->SetDevice(m_pSaved);
    }
    CScopedManagerDevice(const CScopedManagerDevice&) = delete;
    CScopedManagerDevice& operator=(const CScopedManagerDevice&) = delete;

    CDeviceManager* Manager() const { return m_pManager; }

private:
    CDeviceManager* m_pManager;
    IDirect3DDevice9* m_pSaved;
};
