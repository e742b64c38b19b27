/*
 * Looks up the video memory of the adapter driving a monitor through WMI's Win32_VideoController
 * class. GetAdapterMemoryWmi gets the adapter's device id and initialises COM around
 * QueryVideoControllers. That function connects to root\cimv2, sets the proxy blanket and copies
 * up to ten controllers into plain VideoControllerInfo records. Because the records hold no COM
 * objects, COM is released before FindControllerMemory matches the id and picks the memory figure.
 */
#include "Engine/System/VideoMemory.h"

#include "Engine/Utils/ComRef.h"

#include <objbase.h>
#include <wbemidl.h>

#include <cwchar>

namespace
{
// At most this many video controllers are examined.
constexpr ULONG kMaxControllers = 10;
// Timeout in milliseconds for the single Next call; fewer objects than asked for may come back.
constexpr long kEnumerationTimeoutMs = 5000;

using CoSetProxyBlanketFunction = HRESULT(WINAPI*)(IUnknown*, DWORD, DWORD, OLECHAR*, DWORD, DWORD,
                                                    RPC_AUTH_IDENTITY_HANDLE, DWORD);

// CoSetProxyBlanket is looked up at run time in ole32; if it can't be found, the services proxy
// keeps its default settings. FreeLibrary drops the reference that LoadLibraryW took.
void SetProxyBlanket(IWbemServices* services)
{
    const HMODULE ole32 = LoadLibraryW(L"ole32.dll");
    if (ole32 == nullptr)
        return;
    const auto setBlanket = reinterpret_cast<CoSetProxyBlanketFunction>(
        reinterpret_cast<void*>(GetProcAddress(ole32, "CoSetProxyBlanket")));
    if (setBlanket != nullptr)
        setBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                   RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    FreeLibrary(ole32);
}

// Each field is flagged present only when it was read. AdapterRAM is converted in place to a
// 32-bit unsigned value, and a value that can't be converted leaves hasAdapterRam false.
VideoControllerInfo ReadController(IWbemClassObject* object)
{
    VideoControllerInfo info;
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(object->Get(L"PNPDeviceID", 0, &value, nullptr, nullptr)) && value.vt == VT_BSTR &&
        value.bstrVal != nullptr)
    {
        info.hasPnpDeviceId = true;
        info.pnpDeviceId = value.bstrVal;
    }
    // Clearing here frees the PNP string before the same variant is reused for AdapterRAM.
    VariantClear(&value);
    if (SUCCEEDED(object->Get(L"AdapterRAM", 0, &value, nullptr, nullptr)) &&
        SUCCEEDED(VariantChangeType(&value, &value, 0, VT_UI4)))
    {
        info.hasAdapterRam = true;
        info.adapterRam = value.ulVal;
    }
    VariantClear(&value);
    return info;
}

std::vector<VideoControllerInfo> ReadControllers(IWbemServices* services)
{
    std::vector<VideoControllerInfo> controllers;
    ComRef<IEnumWbemClassObject> enumerator;
    // CreateInstanceEnum takes a BSTR, so the class name is allocated for the call and freed right
    // after it, whatever the result.
    BSTR className = SysAllocString(L"Win32_VideoController");
    const HRESULT created = services->CreateInstanceEnum(className, 0, nullptr, &enumerator);
    SysFreeString(className);
    if (FAILED(created) || !enumerator)
        return controllers;
    enumerator->Reset();
    // Zeroed so that slots Next leaves unfilled stay null; returned tells how many slots hold
    // objects.
    IWbemClassObject* objects[kMaxControllers] = {};
    ULONG returned = 0;
    // Only one batch is fetched, so controllers beyond the tenth, or ones not ready within the
    // timeout, are never read.
    enumerator->Next(kEnumerationTimeoutMs, kMaxControllers, objects, &returned);
    // Checking against kMaxControllers as well keeps the index inside the array even if returned
    // is larger.
    for (ULONG i = 0; i < returned && i < kMaxControllers; ++i)
    {
        // Next hands out one reference an object.
        ComRef<IWbemClassObject> object;
        // Attach takes over the reference without adding one, so the ComRef releases it at the end
        // of each pass.
        object.Attach(objects[i]);
        controllers.push_back(ReadController(object.Get()));
    }
    return controllers;
}

// Expects COM to be initialised; any failure gives an empty list, which FindControllerMemory turns
// into a miss.
std::vector<VideoControllerInfo> QueryVideoControllers()
{
    std::vector<VideoControllerInfo> controllers;
    ComRef<IWbemLocator> locator;
    if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                reinterpret_cast<void**>(&locator))) ||
        !locator)
        return controllers;
    ComRef<IWbemServices> services;
    BSTR path = SysAllocString(L"\\\\.\\root\\cimv2");
    const HRESULT connected = locator->ConnectServer(path, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services);
    SysFreeString(path);
    if (SUCCEEDED(connected) && services)
    {
        // The blanket is set before the first call on services, that is, before the enumeration.
        SetProxyBlanket(services.Get());
        controllers = ReadControllers(services.Get());
    }
    return controllers;
}
}  // namespace

// Scans in order, at most ten controllers. The first controller whose PNP id contains adapterId
// (case-sensitive) and that reports memory wins. A matching controller without memory is skipped
// and the scan goes on, so a later duplicate can still answer.
bool FindControllerMemory(const std::vector<VideoControllerInfo>& controllers, const wchar_t* adapterId,
                          uint32_t& memory)
{
    // The limit is applied here too, so a longer list passed in directly is cut at ten just as the
    // query would cut it.
    for (size_t i = 0; i < controllers.size() && i < kMaxControllers; ++i)
    {
        const VideoControllerInfo& controller = controllers[i];
        if (!controller.hasPnpDeviceId || wcsstr(controller.pnpDeviceId.c_str(), adapterId) == nullptr)
            continue;
        if (!controller.hasAdapterRam)
            continue;
        memory = controller.adapterRam;
        return true;
    }
    return false;
}

HRESULT GetAdapterMemoryWmi(HMONITOR monitor, uint32_t* pMemory)
{
    *pMemory = 0;
    // Without the monitor's adapter there is nothing to match: any controller would do, right or not.
    wchar_t adapterId[kAdapterIdLength] = {};
    if (FAILED(GetAdapterDeviceId(monitor, adapterId)) || adapterId[0] == L'\0')
        return E_FAIL;

    // Every controller is copied into plain records before CoUninitialize, so matching needs no
    // COM.
    const HRESULT comInitialised = CoInitialize(nullptr);
    const std::vector<VideoControllerInfo> controllers = QueryVideoControllers();
    if (SUCCEEDED(comInitialised))
        CoUninitialize();

    uint32_t memory = 0;
    if (!FindControllerMemory(controllers, adapterId, memory))
        return E_FAIL;
    *pMemory = memory;
    return S_OK;
}
