// Where every CObjectInformation joins when it is made and leaves when it goes. The object
// information panel is the one registry; the objects know it only through this, so the two units
// do not include each other.
#pragma once

class CObjectInformation;

class IObjectInformationRegistry
{
public:
    virtual void AddObject(CObjectInformation* pObject) = 0;
    virtual void RemoveObject(CObjectInformation* pObject) = 0;

protected:
    ~IObjectInformationRegistry() = default;
};

// The panel of the process, made on first use; null once the process-wide instances are closed.
IObjectInformationRegistry* GetObjectInformationRegistry();
// The panel if there is one; never makes one.
IObjectInformationRegistry* PeekObjectInformationRegistry();
