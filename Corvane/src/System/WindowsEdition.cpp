/*
 * Builds a one-line description of the running Windows, such as "Microsoft Windows 11 Pro (build
 * 22631), 64-bit". ReadWindowsVersionFacts gathers the version block, the native processor
 * architecture, the GetProductInfo product type and the R2 flag. FormatWindowsEdition turns those
 * facts into text without touching the system, which lets tests supply made-up facts. It picks a
 * per-family helper by major version, then appends the service pack, the build and, after 5.x, the
 * bitness. All writing goes through CBoundedText, which cuts the text at kWindowsEditionTextSize.
 */
#include "Engine/System/WindowsEdition.h"

#include <cstdio>
#include <cstring>

namespace
{
// Maps a GetProductInfo product type to the edition name appended after the version name.
struct EditionName
{
    DWORD productType;
    const char* name;
};

// Windows 10 and 11 editions by product type.
constexpr EditionName kEditions10[] = {
    {4, "Enterprise"},
    {27, "Enterprise N"},
    {48, "Pro"},
    {49, "Pro N"},
    {70, "Enterprise E"},
    {72, "Enterprise Evaluation "},
    {84, "Enterprise N Evaluation "},
    {98, "Home N"},
    {99, "Home China"},
    {100, "Home Single Language"},
    {101, "Home"},
    {121, "Education"},
    {122, "Education N"},
    {123, "IoT Core"},
    {125, "Enterprise 2015 LTSB "},
    {126, "Enterprise 2015 LTSB N"},
    {129, "Enterprise 2015 LTSB Evaluation"},
    {130, "nterprise 2015 LTSB N Evaluation"},
    {161, "Pro for Workstations"},
    {162, "Pro for Workstations N"},
};

// Windows Vista to 8.1 editions by product type.
constexpr EditionName kEditions6[] = {
    {1, "Ultimate Edition"},
    {2, "Home Basic Edition"},
    {3, "Home Premium Edition"},
    {4, "Enterprise Edition"},
    {6, "Business Edition"},
    {7, "Standard Edition"},
    {8, "Datacenter Edition"},
    {9, "Small Business Server"},
    {10, "Enterprise Edition"},
    {11, "Starter Edition"},
    {12, "Datacenter Edition (core installation)"},
    {13, "Standard Edition (core installation)"},
    {14, "Enterprise Edition (core installation)"},
    {15, "Enterprise Edition for Itanium-based Systems"},
    {17, "Web Server Edition"},
    {18, "Cluster Server Edition"},
    {25, "Small Business Server Premium Edition"},
    {48, "Professional"},
};

// Appends within the buffer; a text that does not fit is cut.
class CBoundedText
{
public:
    // Taking a reference to an array of the fixed size guarantees the capacity. The buffer is
    // emptied at once, so every Append finds a terminated string.
    explicit CBoundedText(char (&text)[kWindowsEditionTextSize]) : m_pText(text) { m_pText[0] = '\0'; }
    void Append(const char* part)
    {
        // Writes from the current end; snprintf gets only the bytes left, terminator included.
        // Once the buffer is full, used is size - 1 and only a terminator is written.
        const size_t used = strlen(m_pText);
        snprintf(m_pText + used, kWindowsEditionTextSize - used, "%s", part);
    }

private:
    // Points into the caller's buffer without owning it, so that buffer must outlive the object.
    char* m_pText;
};

// Linear search in which the first entry with the product type wins; an unknown type gives "",
// which appends nothing.
template <size_t N>
const char* FindEdition(const EditionName (&editions)[N], DWORD productType)
{
    for (const EditionName& edition : editions)
        if (edition.productType == productType)
            return edition.name;
    return "";
}

// True when any bit of suite is set in the system's suite mask.
bool HasSuite(const OSVERSIONINFOEXA& version, WORD suite)
{
    return (version.wSuiteMask & suite) != 0;
}

// The first suite edition that the system has, else the fall-back.
struct SuiteName
{
    WORD suite;
    const char* name;
};

// The order of names sets the priority; for example, a mask with both the blade and enterprise
// bits gives "Enterprise Edition" because that entry comes earlier.
template <size_t N>
const char* FirstSuiteName(const OSVERSIONINFOEXA& version, const SuiteName (&names)[N], const char* fallback)
{
    for (const SuiteName& name : names)
        if (HasSuite(version, name.suite))
            return name.name;
    return fallback;
}

// Suite-mask bits tested with HasSuite like the VER_SUITE_ flags; they have no named constants in
// the headers used here.
constexpr WORD kSuiteComputeServer = 0x4000;
constexpr WORD kSuiteStorageServer = 0x2000;
constexpr WORD kSuiteHomeServer = 0x8000;

// The edition depends on the architecture first and the suites second. On IA64 with neither suite
// bit set, nothing is appended after "Windows Server 2003, ".
void AppendServer2003Edition(const WindowsVersionFacts& facts, CBoundedText& text)
{
    const OSVERSIONINFOEXA& version = facts.version;
    switch (facts.processorArchitecture)
    {
    case PROCESSOR_ARCHITECTURE_IA64:
    {
        constexpr SuiteName names[] = {{VER_SUITE_DATACENTER, "Datacenter Edition for Itanium-based Systems"},
                                       {VER_SUITE_ENTERPRISE, "Enterprise Edition for Itanium-based Systems"}};
        text.Append(FirstSuiteName(version, names, ""));
        return;
    }
    case PROCESSOR_ARCHITECTURE_AMD64:
    {
        constexpr SuiteName names[] = {{VER_SUITE_DATACENTER, "Datacenter x64 Edition"},
                                       {VER_SUITE_ENTERPRISE, "Enterprise x64 Edition"}};
        text.Append(FirstSuiteName(version, names, "Standard x64 Edition"));
        return;
    }
    default:
    {
        constexpr SuiteName names[] = {{kSuiteComputeServer, "Compute Cluster Edition"},
                                       {VER_SUITE_DATACENTER, "Datacenter Edition"},
                                       {VER_SUITE_ENTERPRISE, "Enterprise Edition"},
                                       {VER_SUITE_BLADE, "Web Edition"}};
        text.Append(FirstSuiteName(version, names, "Standard Edition"));
        return;
    }
    }
}

// The order of checks matters: the R2 flag wins over the storage and home suites, and the XP x64
// name applies only to a workstation on AMD64. Every other case falls back to "Windows Server
// 2003, ".
void AppendVersion52(const WindowsVersionFacts& facts, bool workstation, CBoundedText& text)
{
    const OSVERSIONINFOEXA& version = facts.version;
    if (facts.serverR2)
        text.Append("Windows Server 2003 R2, ");
    else if (HasSuite(version, kSuiteStorageServer))
        text.Append("Windows Storage Server 2003");
    else if (HasSuite(version, kSuiteHomeServer))
        text.Append("Windows Home Server");
    else if (workstation && facts.processorArchitecture == PROCESSOR_ARCHITECTURE_AMD64)
        text.Append("Windows XP Professional x64 Edition");
    else
        text.Append("Windows Server 2003, ");
    // Only servers get the edition part, so "Windows XP Professional x64 Edition" stands alone.
    if (!workstation)
        AppendServer2003Edition(facts, text);
}

// The minor version picks the name, and each name ends in a space so the edition can follow. An
// unlisted minor appends no name but still gets the edition. Example: 6.3 server with type 7 gives
// "Windows Server 2012 R2 Standard Edition".
void AppendVersion6(const WindowsVersionFacts& facts, bool workstation, CBoundedText& text)
{
    struct VersionName
    {
        DWORD minor;
        const char* workstation;
        const char* server;
    };
    // The name of 6.2 server systems is not settled: they get none.
    constexpr VersionName names[] = {
        {0, "Windows Vista ", "Windows Server 2008 "},
        {1, "Windows 7 ", "Windows Server 2008 R2 "},
        {2, "Windows 8 ", ""},
        {3, "Windows 8.1 ", "Windows Server 2012 R2 "},
    };
    for (const VersionName& name : names)
        if (name.minor == facts.version.dwMinorVersion)
            text.Append(workstation ? name.workstation : name.server);
    text.Append(FindEdition(kEditions6, facts.productType));
}

// Only minor version 0 gets a version name. A server is always "Windows Server 2016". A
// workstation below build 22000 is Windows 10 (19045 → 10), otherwise Windows 11 (22631 → 11). An
// unknown product type appends "", which leaves the double space seen in "Windows 10  (build".
void AppendVersion10(const WindowsVersionFacts& facts, bool workstation, CBoundedText& text)
{
    if (facts.version.dwMinorVersion == 0)
    {
        if (!workstation)
            text.Append("Windows Server 2016 ");
        else
            text.Append(facts.version.dwBuildNumber < 22000 ? "Windows 10 " : "Windows 11 ");
    }
    text.Append(FindEdition(kEditions10, facts.productType));
}

// Covers major version 5: minor 2 goes to the 5.2 helper, 1 is XP and 0 is 2000. Any other minor
// appends nothing after "Microsoft ".
void AppendOlderVersion(const WindowsVersionFacts& facts, bool workstation, CBoundedText& text)
{
    const OSVERSIONINFOEXA& version = facts.version;
    if (version.dwMinorVersion == 2)
    {
        AppendVersion52(facts, workstation, text);
    }
    else if (version.dwMinorVersion == 1)
    {
        text.Append("Windows XP ");
        text.Append(HasSuite(version, VER_SUITE_PERSONAL) ? "Home Edition" : "Professional");
    }
    else if (version.dwMinorVersion == 0)
    {
        text.Append("Windows 2000 ");
        constexpr SuiteName names[] = {{VER_SUITE_DATACENTER, "Datacenter Server"},
                                       {VER_SUITE_ENTERPRISE, "Advanced Server"}};
        // A workstation is always "Professional"; a server takes Datacenter over Advanced Server,
        // and plain "Server" when neither bit is set.
        text.Append(workstation ? "Professional" : FirstSuiteName(version, names, "Server"));
    }
}

using GetNativeSystemInfoFunction = void(WINAPI*)(LPSYSTEM_INFO);
using GetProductInfoFunction = BOOL(WINAPI*)(DWORD, DWORD, DWORD, DWORD, PDWORD);

// GetModuleHandleA finds the already-loaded kernel32 without adding a reference, so no FreeLibrary
// is needed. A missing export gives null, and callers then fall back or skip the step.
template <class Function>
Function FindKernelFunction(const char* name)
{
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    return kernel != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(kernel, name)))
                             : nullptr;
}
}  // namespace

// facts is reset first, so nothing from an earlier call remains. The function returns false only
// when GetVersionExA fails.
bool ReadWindowsVersionFacts(WindowsVersionFacts& facts)
{
    facts = WindowsVersionFacts();
    // Setting the size to the extended structure makes GetVersionExA fill in the suite mask and
    // product type as well.
    facts.version.dwOSVersionInfoSize = sizeof(facts.version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&facts.version)))
        return false;
#pragma GCC diagnostic pop

    SYSTEM_INFO system = {};
    // GetNativeSystemInfo reports the real architecture even to a 32-bit process on a 64-bit
    // system; GetSystemInfo is used only when that export is missing.
    const auto getNativeSystemInfo = FindKernelFunction<GetNativeSystemInfoFunction>("GetNativeSystemInfo");
    if (getNativeSystemInfo != nullptr)
        getNativeSystemInfo(&system);
    else
        GetSystemInfo(&system);
    facts.processorArchitecture = system.wProcessorArchitecture;

    // productType is overwritten only when GetProductInfo exists and succeeds.
    const auto getProductInfo = FindKernelFunction<GetProductInfoFunction>("GetProductInfo");
    DWORD productType = 0;
    if (getProductInfo != nullptr &&
        getProductInfo(facts.version.dwMajorVersion, facts.version.dwMinorVersion, 0, 0, &productType))
        facts.productType = productType;
    facts.serverR2 = GetSystemMetrics(SM_SERVERR2) != 0;
    return true;
}

// Returns 0 with empty text for non-NT platforms or major versions below 5, and 1 otherwise. A
// major version other than 5, 6 or 10 still gets "Microsoft ", the service pack and the build.
int FormatWindowsEdition(const WindowsVersionFacts& facts, char (&text)[kWindowsEditionTextSize])
{
    const OSVERSIONINFOEXA& version = facts.version;
    text[0] = '\0';
    if (version.dwPlatformId != VER_PLATFORM_WIN32_NT || version.dwMajorVersion < 5)
        return 0;

    CBoundedText description(text);
    description.Append("Microsoft ");
    const bool workstation = version.wProductType == VER_NT_WORKSTATION;
    if (version.dwMajorVersion == 10)
        AppendVersion10(facts, workstation, description);
    else if (version.dwMajorVersion == 6)
        AppendVersion6(facts, workstation, description);
    else if (version.dwMajorVersion == 5)
        AppendOlderVersion(facts, workstation, description);

    if (version.szCSDVersion[0] != '\0')
    {
        char servicePack[sizeof(version.szCSDVersion) + 1] = {};
        // The %.*s precision bounds the read to the field's size less one, and the leading space
        // separates the service pack from the edition.
        snprintf(servicePack, sizeof(servicePack), " %.*s", static_cast<int>(sizeof(version.szCSDVersion) - 1),
                 version.szCSDVersion);
        description.Append(servicePack);
    }
    // Thirty-two bytes hold " (build " plus any int and the terminator.
    char build[32];
    snprintf(build, sizeof(build), " (build %d)", static_cast<int>(version.dwBuildNumber));
    description.Append(build);
    // Bitness is shown only after version 5, and only for AMD64 or x86; other architectures, such
    // as ARM, get no suffix.
    if (version.dwMajorVersion > 5)
    {
        if (facts.processorArchitecture == PROCESSOR_ARCHITECTURE_AMD64)
            description.Append(", 64-bit");
        else if (facts.processorArchitecture == PROCESSOR_ARCHITECTURE_INTEL)
            description.Append(", 32-bit");
    }
    return 1;
}

int GetWindowsEditionText(char (&text)[kWindowsEditionTextSize])
{
    // Emptied first, so a failed read leaves an empty string as well as returning 0.
    text[0] = '\0';
    WindowsVersionFacts facts;
    if (!ReadWindowsVersionFacts(facts))
        return 0;
    return FormatWindowsEdition(facts, text);
}

std::string GetWindowsDescription()
{
    char text[kWindowsEditionTextSize];
    // Zero covers both a failed version read and an unsupported platform.
    if (GetWindowsEditionText(text) == 0)
        return "Unsupported Windows version";
    return text;
}
