/*
 * Looks up how much video memory the adapter driving a given monitor has, using the DxDiag
 * provider. GetAdapterMemoryDxDiag first gets the adapter's device id and then initialises COM
 * around QueryDxDiagMemory. That function creates the provider, opens the DxDiag_DisplayDevices
 * container and hands it to ReadDisplayMemory. ReadDisplayMemory picks the display whose
 * szKeyDeviceID contains the id and converts its szDisplayMemoryEnglish text from megabytes to
 * bytes. The result is a plain number, so COM can be released before it is returned.
 */
#include "Engine/System/VideoMemory.h"

#include "Engine/Utils/ComRef.h"

#include <objbase.h>

#include <dxdiag.h>

#include <cwchar>

namespace
{
// Class and interface identifiers of the DxDiag provider, passed to CoCreateInstance in
// QueryDxDiagMemory.
constexpr GUID kDxDiagProviderClass = {0xA65B8071, 0x3BFE, 0x4213, {0x9A, 0x5B, 0x49, 0x1D, 0xA4, 0x46, 0x1C, 0xA7}};
constexpr GUID kDxDiagProviderInterface = {0x9C6B4CB0, 0x23F8, 0x49CC, {0xA3, 0xED, 0x45, 0xA5, 0x50, 0x00, 0xA6, 0xD2}};
// Size in wide characters of the buffer for child container names; it also caps the memory text at
// 255 characters before parsing.
constexpr DWORD kContainerNameLength = 256;

// True when the property is a text; the text goes to value.
bool GetTextProperty(IDxDiagContainer* container, const wchar_t* name, std::wstring& value)
{
    // VariantInit comes before GetProp so that VariantClear is valid even when GetProp fails and
    // leaves the variant untouched.
    VARIANT property;
    VariantInit(&property);
    const bool isText = SUCCEEDED(container->GetProp(name, &property)) && property.vt == VT_BSTR &&
                        property.bstrVal != nullptr;
    if (isText)
        value = property.bstrVal;
    // The string has already been copied into the std::wstring, so the BSTR can be freed on every
    // path.
    VariantClear(&property);
    return isText;
}

// Looks at every display device; a later match overwrites an earlier one.
bool ReadDisplayMemory(IDxDiagContainer* displays, const wchar_t* adapterId, uint32_t& memory)
{
    // If the count can't be read the search fails; a count of zero skips the loop and also returns
    // false.
    DWORD count = 0;
    if (FAILED(displays->GetNumberOfChildContainers(&count)))
        return false;
    bool found = false;
    for (DWORD index = 0; index < count; ++index)
    {
        wchar_t name[kContainerNameLength] = {};
        ComRef<IDxDiagContainer> display;
        // A child that can't be named or opened is skipped, and the remaining displays are still
        // searched.
        if (FAILED(displays->EnumChildContainerNames(index, name, kContainerNameLength)) ||
            FAILED(displays->GetChildContainer(name, &display)) || !display)
            continue;
        std::wstring deviceId;
        std::wstring memoryText;
        // The match is a case-sensitive substring test, so "PCI\\VEN_10DE&DEV_BBBB" matches an id
        // such as "PCI\\VEN_10DE&DEV_BBBB&SUBSYS_0\\4&3".
        if (GetTextProperty(display.Get(), L"szKeyDeviceID", deviceId) &&
            wcsstr(deviceId.c_str(), adapterId) != nullptr &&
            GetTextProperty(display.Get(), L"szDisplayMemoryEnglish", memoryText))
        {
            // For example, "512 MB" gives 512 << 20 = 536870912 bytes.
            memory = ParseDxDiagMemoryText(memoryText.substr(0, kContainerNameLength - 1).c_str());
            found = true;
        }
    }
    return found;
}

// Expects COM to be initialised on the calling thread; it returns false at the first step that
// fails or yields a null object.
bool QueryDxDiagMemory(const wchar_t* adapterId, uint32_t& memory)
{
    ComRef<IDxDiagProvider> provider;
    if (FAILED(CoCreateInstance(kDxDiagProviderClass, nullptr, CLSCTX_INPROC_SERVER, kDxDiagProviderInterface,
                                reinterpret_cast<void**>(&provider))) ||
        !provider)
        return false;
    // The structure must be zeroed and carry its own size and header version before Initialize
    // reads it.
    DXDIAG_INIT_PARAMS parameters = {};
    parameters.dwSize = sizeof(parameters);
    parameters.dwDxDiagHeaderVersion = DXDIAG_DX9_SDK_VERSION;
    parameters.bAllowWHQLChecks = FALSE;
    provider->Initialize(&parameters);

    ComRef<IDxDiagContainer> root;
    if (FAILED(provider->GetRootContainer(&root)) || !root)
        return false;
    ComRef<IDxDiagContainer> displays;
    // This container holds one child container per display device, and ReadDisplayMemory
    // enumerates those children.
    if (FAILED(root->GetChildContainer(L"DxDiag_DisplayDevices", &displays)) || !displays)
        return false;
    return ReadDisplayMemory(displays.Get(), adapterId, memory);
}
}  // namespace

// _wtoi reads only the leading digits, so "512 MB" gives 512, while "n/a" or an empty string give
// 0.
uint32_t ParseDxDiagMemoryText(const wchar_t* text)
{
    // The figure is in megabytes; 4096 MB and more wrap in 32 bits.
    return static_cast<uint32_t>(_wtoi(text)) << 20;
}

// pMemory must not be null; it is set to 0 first, so every E_FAIL return leaves 0 in it.
HRESULT GetAdapterMemoryDxDiag(HMONITOR monitor, uint32_t* pMemory)
{
    *pMemory = 0;
    wchar_t adapterId[kAdapterIdLength] = {};
    // An empty id would match every device, because wcsstr finds an empty string in any text, so
    // it is refused here.
    if (FAILED(GetAdapterDeviceId(monitor, adapterId)) || adapterId[0] == L'\0')
        return E_FAIL;

    // S_FALSE, returned when COM is already initialised, also counts as success, so each
    // successful CoInitialize is paired with exactly one CoUninitialize.
    const HRESULT comInitialised = CoInitialize(nullptr);
    uint32_t memory = 0;
    const bool found = QueryDxDiagMemory(adapterId, memory);
    // Every COM object lives inside QueryDxDiagMemory, so nothing COM-related is used after this
    // release.
    if (SUCCEEDED(comInitialised))
        CoUninitialize();
    if (!found)
        return E_FAIL;
    *pMemory = memory;
    return S_OK;
}
