/*
 * Reads WmiMonitorID objects from WMI's ROOT\WMI namespace into MonitorIdRecord values and picks
 * from them one monitor's friendly name. QueryMonitorNames widens the device id, takes its
 * hardware id, runs the query through a locator, a service connection with a proxy blanket and a
 * forward-only enumerator, then hands all records to PickMonitorName. CBstr and CProperty hold a
 * BSTR or VARIANT only for one call or read and free it when they leave scope. A failed WMI step
 * ends the query with the records gathered so far, so a failure before any record gives an empty
 * name.
 */
#include "MonitorNames.h"

#include "Engine/Utils/ComRef.h"

#include <objbase.h>
#include <wbemidl.h>

#include <algorithm>

namespace
{
// A name has at most this many characters.
constexpr size_t kMaxNameLength = 64;

// One BSTR for the length of a call.
class CBstr
{
public:
    // Copying is deleted because each copy would free the same string again.
    explicit CBstr(const wchar_t* text) : m_Text(SysAllocString(text)) {}
    CBstr(const CBstr&) = delete;
    CBstr& operator=(const CBstr&) = delete;
    ~CBstr() { SysFreeString(m_Text); }
    // Converts where a BSTR is expected; a CBstr built inside a call's arguments lives until that
    // call returns.
    operator BSTR() const { return m_Text; }

private:
    BSTR m_Text;
};

// One property of a WMI object for the length of a read.
class CProperty
{
public:
    CProperty(IWbemClassObject& object, const wchar_t* name)
    {
        VariantInit(&m_Value);
        // On failure the VARIANT is reset to VT_EMPTY, so callers see "no value" and VariantClear
        // has nothing to free.
        if (FAILED(object.Get(name, 0, &m_Value, nullptr, nullptr)))
            VariantInit(&m_Value);
    }
    CProperty(const CProperty&) = delete;
    CProperty& operator=(const CProperty&) = delete;
    ~CProperty() { VariantClear(&m_Value); }
    const VARIANT& Get() const { return m_Value; }

private:
    VARIANT m_Value;
};

// The numbers of an integer array property; empty for anything else.
std::vector<uint32_t> ReadNumbers(const VARIANT& value)
{
    std::vector<uint32_t> numbers;
    // Anything but a one-dimensional array, including a null array, gives no numbers.
    if ((value.vt & VT_ARRAY) == 0 || value.parray == nullptr || SafeArrayGetDim(value.parray) != 1)
        return numbers;
    // These defaults make the loop run zero times when the bounds cannot be read.
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(value.parray, 1, &lower);
    SafeArrayGetUBound(value.parray, 1, &upper);
    const UINT size = SafeArrayGetElemsize(value.parray);
    for (LONG index = lower; index <= upper; ++index)
    {
        // An element must fit in 8 bytes; a larger element or a failed read drops the whole array,
        // not just that element.
        uint8_t element[8] = {};
        if (size > sizeof(element) || FAILED(SafeArrayGetElement(value.parray, &index, element)))
            return {};
        uint32_t number = 0;
        // The first min(size, 4) bytes form the number, so a 2-byte element holding 68 gives 68.
        memcpy(&number, element, std::min<size_t>(size, sizeof(number)));
        numbers.push_back(number);
    }
    return numbers;
}

MonitorIdRecord ReadRecord(IWbemClassObject& object)
{
    MonitorIdRecord record;
    const CProperty instance(object, L"InstanceName");
    if (instance.Get().vt == VT_BSTR && instance.Get().bstrVal != nullptr)
        record.InstanceName = instance.Get().bstrVal;
    const CProperty length(object, L"UserFriendlyNameLength");
    VARIANT number;
    VariantInit(&number);
    // The length counts only when it is present and converts to a 16-bit unsigned number.
    const bool hasLength = length.Get().vt != VT_NULL && length.Get().vt != VT_EMPTY &&
                           SUCCEEDED(VariantChangeType(&number, const_cast<VARIANT*>(&length.Get()), 0, VT_UI2));
    const CProperty name(object, L"UserFriendlyName");
    record.Name = ReadNumbers(name.Get());
    // A record has a name only when it has both a usable length and an array of characters.
    record.HasName = hasLength && (name.Get().vt & VT_ARRAY) != 0;
    record.NameLength = hasLength ? number.uiVal : 0;
    return record;
}

std::vector<MonitorIdRecord> QueryMonitorIdRecords()
{
    std::vector<MonitorIdRecord> records;
    ComRef<IWbemLocator> locator;
    // Creating the locator needs COM already initialised on this thread.
    if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                reinterpret_cast<void**>(&locator))))
        return records;
    ComRef<IWbemServices> services;
    if (FAILED(locator->ConnectServer(CBstr(L"ROOT\\WMI"), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                      &services)))
        return records;
    // Sets the authentication and impersonation levels on the services proxy before it is queried.
    if (FAILED(CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                                 RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE)))
        return records;
    ComRef<IEnumWbemClassObject> objects;
    if (FAILED(services->ExecQuery(CBstr(L"WQL"), CBstr(L"SELECT * FROM WmiMonitorID"),
                                   WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, &objects)))
        return records;
    for (;;)
    {
        ComRef<IWbemClassObject> object;
        ULONG returned = 0;
        // Waits for each object in turn; a failure, a call that returns none, or a null object
        // ends the list.
        if (FAILED(objects->Next(WBEM_INFINITE, 1, &object, &returned)) || returned == 0 || !object)
            break;
        records.push_back(ReadRecord(*object));
    }
    return records;
}

// The length counts the terminating zero, so 1 or less means an empty or failed conversion; "AB"
// gives 3, and the resize drops the zero to leave "AB".
std::wstring Widen(const char* text)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 1)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}
}  // namespace

// "DISPLAY\DEL4065\x": the first backslash is at 7, the second at 15, giving substr(8, 7) =
// "DEL4065".
std::wstring GetMonitorHardwareId(const std::wstring& devicePath)
{
    const size_t first = devicePath.find(L'\\');
    if (first == std::wstring::npos)
        return std::wstring();
    const size_t second = devicePath.find(L'\\', first + 1);
    return devicePath.substr(first + 1, second == std::wstring::npos ? std::wstring::npos : second - first - 1);
}

std::string PickMonitorName(const std::vector<MonitorIdRecord>& records, const std::wstring& hardwareId)
{
    std::string name;
    // Each usable match overwrites the name, so the last one wins; matching records without a name
    // are skipped and do not clear it.
    for (const MonitorIdRecord& record : records)
    {
        if (GetMonitorHardwareId(record.InstanceName) != hardwareId)
            continue;
        if (!record.HasName || record.NameLength == 0)
            continue;
        // The count is the smallest of the stated length, 64 and the number of characters held.
        const size_t count = std::min({static_cast<size_t>(record.NameLength), kMaxNameLength, record.Name.size()});
        std::string text;
        // Only the low byte of each number is kept, so 0x144 gives 'D', and a zero low byte ends
        // the name.
        for (size_t i = 0; i < count && (record.Name[i] & 0xFF) != 0; ++i)
            text += static_cast<char>(record.Name[i] & 0xFF);
        name = text;
    }
    return name;
}

std::string QueryMonitorNames(const DISPLAY_DEVICEA& monitorDevice)
{
    // The device id is ANSI text, widened so its hardware id can be compared with the WMI instance
    // names.
    const std::wstring hardwareId = GetMonitorHardwareId(Widen(monitorDevice.DeviceID));
    return PickMonitorName(QueryMonitorIdRecords(), hardwareId);
}
