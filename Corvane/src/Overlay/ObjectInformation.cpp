#include "Engine/Overlay/ObjectInformation.h"

#include "Engine/Overlay/ObjectInformationRegistry.h"

CObjectInformation::CObjectInformation()
{
    if (IObjectInformationRegistry* const registry = GetObjectInformationRegistry())
        registry->AddObject(this);
}

CObjectInformation::CObjectInformation(const CObjectInformation& other) : m_bEnabled(other.m_bEnabled)
{
    if (IObjectInformationRegistry* const registry = GetObjectInformationRegistry())
        registry->AddObject(this);
}

CObjectInformation& CObjectInformation::operator=(const CObjectInformation& other)
{
    m_bEnabled = other.m_bEnabled;
    return *this;
}

CObjectInformation::~CObjectInformation()
{
    // Never makes a panel: at the end of the process the panel may be gone before its objects.
    if (IObjectInformationRegistry* const registry = PeekObjectInformationRegistry())
        registry->RemoveObject(this);
}
