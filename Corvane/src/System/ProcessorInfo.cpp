/*
 * Builds the text lines that describe the processor from cpuid answers, taking the cpuid call as a
 * function so the caller chooses where the answers come from. Leaf 0 gives the vendor string and
 * the highest standard leaf, and leaf 0x80000000 the highest extended leaf. The brand is read only
 * when all three brand leaves exist, and the feature line only when leaf 1 exists. Features come
 * from a table of bits, each tied to one vendor or open to all.
 */
#include "Engine/System/ProcessorInfo.h"

#include <cpuid.h>

#include <cstring>

namespace
{
constexpr uint32_t kExtendedBase = 0x80000000u;
constexpr uint32_t kExtendedFeatures = 0x80000001u;
constexpr uint32_t kLastBrandLeaf = 0x80000004u;
constexpr size_t kFeatureTextMax = 256;

enum class Vendor
{
    Other,
    Amd,
    Intel,
};

enum class Register
{
    Ecx,
    Edx,
};

// A feature bit and the vendor it is reported for (Other: every vendor).
struct FeatureBit
{
    uint32_t leaf;
    Register reg;
    int bit;
    Vendor onlyFor;
    const char* name;
};

// The table's order, not bit order, is the order of names in the feature text.
constexpr FeatureBit kFeatures[] = {
    {1, Register::Edx, 0, Vendor::Other, "FPU"},
    {1, Register::Edx, 23, Vendor::Other, "MMX"},
    {1, Register::Edx, 25, Vendor::Other, "SSE"},
    {1, Register::Edx, 26, Vendor::Other, "SSE2"},
    {1, Register::Ecx, 0, Vendor::Other, "SSE3"},
    {1, Register::Ecx, 9, Vendor::Intel, "SSSE3"},
    {1, Register::Ecx, 7, Vendor::Intel, "EST"},
    {1, Register::Edx, 28, Vendor::Other, "HTT"},
    {kExtendedFeatures, Register::Edx, 31, Vendor::Amd, "3DNow!"},
    {kExtendedFeatures, Register::Edx, 30, Vendor::Amd, "Ex3DNow!"},
    {kExtendedFeatures, Register::Edx, 22, Vendor::Amd, "MmxExt"},
};

// Appends the register's four bytes in memory order, lowest byte first on x86, so the characters
// come out in the order cpuid packed them.
void AppendRegister(std::string& text, uint32_t value)
{
    char bytes[4];
    memcpy(bytes, &value, sizeof(bytes));
    text.append(bytes, sizeof(bytes));
}

Vendor VendorKind(const std::string& vendor)
{
    if (vendor == "AuthenticAMD")
        return Vendor::Amd;
    if (vendor == "GenuineIntel")
        return Vendor::Intel;
    return Vendor::Other;
}

std::string ReadBrand(CpuidFunction cpuid)
{
    std::string brand;
    for (uint32_t leaf = 0x80000002u; leaf <= kLastBrandLeaf; ++leaf)
    {
        const CpuidRegisters registers = cpuid(leaf);
        for (const uint32_t value : {registers.eax, registers.ebx, registers.ecx, registers.edx})
            AppendRegister(brand, value);
    }
    // The 48 brand bytes are cut at the first zero byte, then trailing spaces are removed and
    // leading ones kept; if only spaces remain, find_last_not_of gives npos, npos + 1 wraps to 0,
    // and the string becomes empty.
    brand.resize(strnlen(brand.c_str(), brand.size()));
    brand.erase(brand.find_last_not_of(' ') + 1);
    return brand;
}

std::string FeatureText(CpuidFunction cpuid, Vendor vendor, uint32_t highestExtendedLeaf)
{
    const CpuidRegisters standard = cpuid(1);
    // Leaf 0x80000001 is read only for AMD and only when reported; otherwise its registers stay
    // zero and every extended feature is skipped below.
    const bool hasExtended = vendor == Vendor::Amd && highestExtendedLeaf >= kExtendedFeatures;
    const CpuidRegisters extended = hasExtended ? cpuid(kExtendedFeatures) : CpuidRegisters();
    std::string text;
    for (const FeatureBit& feature : kFeatures)
    {
        if (feature.onlyFor != Vendor::Other && feature.onlyFor != vendor)
            continue;
        if (feature.leaf == kExtendedFeatures && !hasExtended)
            continue;
        const CpuidRegisters& registers = feature.leaf == kExtendedFeatures ? extended : standard;
        const uint32_t value = feature.reg == Register::Ecx ? registers.ecx : registers.edx;
        if ((value >> feature.bit & 1u) == 0)
            continue;
        const std::string item = std::string(feature.name) + " ";
        // A name is dropped if adding it would make the text 256 characters or longer; a later,
        // shorter name can still fit.
        if (text.size() + item.size() < kFeatureTextMax)
            text += item;
    }
    return text;
}
}  // namespace

CpuidRegisters ReadCpuid(uint32_t leaf)
{
    CpuidRegisters registers;
    __cpuid(leaf, registers.eax, registers.ebx, registers.ecx, registers.edx);
    return registers;
}

std::vector<std::string> DescribeProcessor(CpuidFunction cpuid)
{
    std::vector<std::string> lines;
    const CpuidRegisters leaf0 = cpuid(0);
    std::string vendor;
    for (const uint32_t value : {leaf0.ebx, leaf0.edx, leaf0.ecx})
        AppendRegister(vendor, value);
    // The 12 vendor bytes are cut at a zero byte, if one is present.
    vendor.resize(strnlen(vendor.c_str(), vendor.size()));
    const Vendor kind = VendorKind(vendor);

    const uint32_t highestExtendedLeaf = cpuid(kExtendedBase).eax;
    if (highestExtendedLeaf >= kLastBrandLeaf)
        lines.push_back("CPU: " + ReadBrand(cpuid) + " (" + vendor + ")\n");
    else
        lines.push_back("CPU: " + vendor + "\n");

    // leaf0.eax is the highest standard leaf; at 0 there is no leaf 1, so no feature line is
    // written.
    if (leaf0.eax != 0)
    {
        const std::string features = FeatureText(cpuid, kind, highestExtendedLeaf);
        if (!features.empty())
            lines.push_back(" features: " + features + "\n");
    }
    return lines;
}
