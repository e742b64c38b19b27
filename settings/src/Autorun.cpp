/*
 * Builds the renderer's wallpaper command and reads or writes it in the current user's Run key
 * under the product's value name. IsAutorunOn then compares a value that was read with a command
 * that was built.
 */
#include "Autorun.h"

#include "Engine/Utils/Registry.h"
#include "ProductInfo.h"
#include "Product/ProductFacts.h"

#include <windows.h>

namespace
{
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
}  // namespace

std::string MakeAutorunCommand(const std::string& installFolder)
{
    if (installFolder.empty())
        return std::string();
    // The quotes keep blanks in the folder path intact. For example, C:\Pond gives
    // "C:\Pond\<renderer file>" /w.
    return "\"" + installFolder + "\\" + kRendererFileName + "\" /w";
}

std::string ReadAutorunValue()
{
    std::string value;
    RegistryReadString(HKEY_CURRENT_USER, kRunKey, kAutorunValueName, value, true);
    return value;
}

bool WriteAutorunValue(const std::string& command)
{
    return SUCCEEDED(RegistryWriteString(HKEY_CURRENT_USER, kRunKey, kAutorunValueName, command, true));
}

bool IsAutorunOn(const std::string& value, const std::string& command)
{
    return !command.empty() && value == command;
}
