/*
 * Tests DescribeProcessor against a made-up processor whose cpuid answers live in a map keyed by
 * leaf, plus one run on the real processor. SetProcessor clears the map and fills the vendor,
 * extended and brand leaves; each test then adds leaf 1 and, where needed, leaf 0x80000001. A leaf
 * that is never set answers with zeroed registers.
 */
#include "Engine/System/ProcessorInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace
{
// The cpuid answers of a made-up processor, leaf by leaf.
std::map<uint32_t, CpuidRegisters> g_Leaves;

CpuidRegisters FakeCpuid(uint32_t leaf)
{
    const auto found = g_Leaves.find(leaf);
    return found != g_Leaves.end() ? found->second : CpuidRegisters();
}

// Packs up to four characters into a register in memory order; shorter text leaves the high bytes
// zero, so Chars("ab") puts 'a' in the lowest byte.
uint32_t Chars(const char* four)
{
    uint32_t value = 0;
    memcpy(&value, four, strnlen(four, 4));
    return value;
}

// Sets leaf 0 (vendor as EBX, EDX, ECX) and the extended leaves, with an optional 48-character brand.
void SetProcessor(uint32_t highestLeaf, const char* vendor, uint32_t highestExtended, const char* brand = "")
{
    g_Leaves.clear();
    // Registers are listed as EAX, EBX, ECX, EDX, so vendor bytes 0-3 go to EBX, 4-7 to EDX and
    // 8-11 to ECX, matching the order DescribeProcessor reads them.
    g_Leaves[0] = {highestLeaf, Chars(vendor), Chars(vendor + 8), Chars(vendor + 4)};
    g_Leaves[0x80000000u] = {highestExtended, 0, 0, 0};
    char padded[48] = {};
    // The brand is copied into 48 zeroed bytes, so a shorter brand ends in zero bytes that
    // ReadBrand cuts off.
    memcpy(padded, brand, strnlen(brand, sizeof(padded)));
    for (uint32_t i = 0; i < 3; ++i)
    {
        const char* part = padded + 16 * i;
        g_Leaves[0x80000002u + i] = {Chars(part), Chars(part + 4), Chars(part + 8), Chars(part + 12)};
    }
}

constexpr uint32_t Bit(int n) { return 1u << n; }
// FPU, MMX, SSE, SSE2, HTT in EDX; SSE3, EST, SSSE3 in ECX.
constexpr uint32_t kAllEdx = Bit(0) | Bit(23) | Bit(25) | Bit(26) | Bit(28);
constexpr uint32_t kAllEcx = Bit(0) | Bit(7) | Bit(9);
}  // namespace

TEST(DescribeProcessor, NamesAndFeaturesByVendor)
{
    const struct
    {
        const char* vendor;
        uint32_t highestExtended;
        const char* brand;
        uint32_t extendedEdx;
        std::vector<std::string> lines;
    } cases[] = {
        {"GenuineIntel", 0x80000008u, "  Intel(R) Core(TM) i7   ", 0,
         {"CPU:   Intel(R) Core(TM) i7 (GenuineIntel)\n", " features: FPU MMX SSE SSE2 SSE3 SSSE3 EST HTT \n"}},
        {"AuthenticAMD", 0x80000008u, "AMD Athlon(tm) 64", Bit(31) | Bit(30) | Bit(22),
         {"CPU: AMD Athlon(tm) 64 (AuthenticAMD)\n", " features: FPU MMX SSE SSE2 SSE3 HTT 3DNow! Ex3DNow! MmxExt \n"}},
        {"AuthenticAMD", 0x80000001u, "", Bit(31),
         {"CPU: AuthenticAMD\n", " features: FPU MMX SSE SSE2 SSE3 HTT 3DNow! \n"}},
        {"AuthenticAMD", 0x80000000u, "", Bit(31), {"CPU: AuthenticAMD\n", " features: FPU MMX SSE SSE2 SSE3 HTT \n"}},
        {"CentaurHauls", 0x80000003u, "", 0, {"CPU: CentaurHauls\n", " features: FPU MMX SSE SSE2 SSE3 HTT \n"}},
    };
    for (const auto& c : cases)
    {
        // Intel gets SSSE3 and EST but never reads the extended leaf; AMD at 0x80000001 reads
        // extended bits without a brand; at 0x80000000 bit 31 is set yet unread; any other vendor
        // gets only the features open to all.
        SetProcessor(1, c.vendor, c.highestExtended, c.brand);
        // Leaf 1 sets every tested bit, so the expected lines show exactly what each vendor filter
        // lets through.
        g_Leaves[1] = {0, 0, kAllEcx, kAllEdx};
        g_Leaves[0x80000001u] = {0, 0, 0, c.extendedEdx};
        EXPECT_EQ(c.lines, DescribeProcessor(FakeCpuid)) << c.vendor << " " << c.brand;
    }
}

TEST(DescribeProcessor, NoFeatureLineWithoutFeaturesOrStandardLeaves)
{
    // A highest standard leaf of 0 keeps the feature line out even though leaf 1 has bits set.
    SetProcessor(0, "GenuineIntel", 0);
    g_Leaves[1] = {0, 0, kAllEcx, kAllEdx};
    EXPECT_EQ(std::vector<std::string>{"CPU: GenuineIntel\n"}, DescribeProcessor(FakeCpuid));

    // Leaf 1 is now allowed but unset, so all its bits read zero and the empty feature text writes
    // no line.
    SetProcessor(1, "GenuineIntel", 0);
    EXPECT_EQ(std::vector<std::string>{"CPU: GenuineIntel\n"}, DescribeProcessor(FakeCpuid));
}

TEST(DescribeProcessor, ThisProcessorHasAName)
{
    const std::vector<std::string> lines = DescribeProcessor(ReadCpuid);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(0u, lines[0].rfind("CPU: ", 0));
}
