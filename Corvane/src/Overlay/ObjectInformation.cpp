#include "Engine/Overlay/ObjectInformation.h"

#include "Engine/Overlay/ObjectInformationPanel.h"

CObjectInformation::CObjectInformation()
{
    if (CObjectInformationPanel* panel = CObjectInformationPanel::GetInstance())
        panel->AddObject(this);
}

CObjectInformation::CObjectInformation(const CObjectInformation& other) : m_bEnabled(other.m_bEnabled)
{
    if (CObjectInformationPanel* panel = CObjectInformationPanel::GetInstance())
        panel->AddObject(this);
}

CObjectInformation& CObjectInformation::operator=(const CObjectInformation& other)
{
    m_bEnabled = other.m_bEnabled;
    return *this;
}

CObjectInformation::~CObjectInformation()
{
    // Never makes a panel: at the end of the process the panel may be gone before its objects.
    if (CObjectInformationPanel* panel = CObjectInformationPanel::PeekInstance())
        panel->RemoveObject(this);
}
