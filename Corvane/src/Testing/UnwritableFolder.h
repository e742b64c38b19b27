// A folder that exists and takes no file, for the tests of what a program does when it cannot
// write where it was told to. The tests run as root under Wine, where file modes and the read-only
// attribute stop no write; the kernel's sysfs, which Wine shows as a folder of drive Z:, refuses
// every new file, to root too (Wine reports access denied, error 5).
#pragma once

constexpr char kUnwritableFolder[] = "Z:\\sys\\kernel";
