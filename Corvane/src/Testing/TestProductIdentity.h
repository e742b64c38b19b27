// The identity of a test product: its own names and settings key under the maker's key, and the
// kernel object and message names the renderer uses, so that tests meet what a real run meets.
//   CScreensaverApp(commandLine, MakeTestIdentity("InputTest", "inputtest"), system)
#pragma once

#include "Engine/Shell/ProductIdentity.h"

#include <string>

constexpr char kTestMakerKey[] = "Software\\Brightmoor";
// The renderer's own per-user folder: the tests that run it find there what it keeps (its damping
// tables), and the tests in process share its caches as a run does.
constexpr char kTestUserDataFolder[] = "Brightmoor\\Pondwick 3D Screensaver";

inline std::string TestProductKeyOf(const std::string& fullName)
{
    return std::string(kTestMakerKey) + "\\" + fullName;
}

inline SProductIdentity MakeTestIdentity(const std::string& name, const std::string& id)
{
    SProductIdentity identity;
    identity.strName = name;
    identity.strFullName = name + " 3D Screensaver";
    identity.strWallpaperTitle = name + " 3D Animated Wallpaper";
    identity.strId = id;
    identity.strMakerName = "Brightmoor";
    identity.makerAddresses = {"https://www.brightmoor.com/support/" + id, "support@brightmoor.com",
                               "https://www.brightmoor.com"};
    identity.strMakerKey = kTestMakerKey;
    identity.strProductKey = TestProductKeyOf(identity.strFullName);
    identity.instanceNames = {"Brightmoor Screensaver mutex", "Brightmoor Screensaver event",
                              "Brightmoor Animated Wallpaper mutex", "Brightmoor Animated Wallpaper event",
                              "Brightmoor Animated Wallpaper pause event"};
    identity.strReloadMessage = "BrightmoorReloadRegInfoMessage";
    identity.strAutorunValue = "BrightmoorAnimatedWallpaper";
    identity.strUserDataFolder = "Brightmoor\\" + identity.strFullName;
    identity.strManagerEventPrefix = name + " screensaver manager event";
    return identity;
}
