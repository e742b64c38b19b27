/*
 * Spells the product's names out once as macros, so the exported constants and the identity value
 * built from them cannot drift apart; adjacent literals join at compile time. GetProductIdentity
 * fills a fresh SProductIdentity on each call. Some fields point at the exported arrays, while
 * others (the wallpaper title, the id, the kernel-object names, the user-data folder and the
 * manager event prefix) use macro-built text that has no exported counterpart.
 */
#include "Product/ProductFacts.h"

#define POND_MAKER "Brightmoor"
#define POND_MAKER_KEY "Software\\Brightmoor"
#define POND_NAME "Pondwick"
#define POND_FULL_NAME POND_NAME " 3D Screensaver"
#define POND_MAKER_WEBSITE "https://www.brightmoor.com"

const char kMakerKey[] = POND_MAKER_KEY;
// The settings key nests under the maker key: the maker key, a backslash, then the full name.
const char kProductSettingsKey[] = POND_MAKER_KEY "\\" POND_FULL_NAME;
const char kProductFullName[] = POND_FULL_NAME;
const char kProductVersion[] = "2.1";
const char kReloadSettingsMessageName[] = POND_MAKER "ReloadRegInfoMessage";
const char kAutorunValueName[] = POND_MAKER "AnimatedWallpaper";
const char kMakerWebsite[] = POND_MAKER_WEBSITE;

SProductIdentity GetProductIdentity()
{
    SProductIdentity identity;
    identity.strName = POND_NAME;
    identity.strFullName = kProductFullName;
    identity.strWallpaperTitle = POND_NAME " 3D Animated Wallpaper";
    identity.strId = "pondwick";
    identity.strVersion = kProductVersion;
    identity.strMakerName = POND_MAKER;
    // Help page, support address, website: the test reads these back as strHelpPage,
    // strSupportAddress and strWebsite.
    identity.makerAddresses = {POND_MAKER_WEBSITE "/support/pondwick", "support@brightmoor.com", kMakerWebsite};
    identity.strMakerKey = kMakerKey;
    identity.strProductKey = kProductSettingsKey;
    identity.instanceNames = {POND_MAKER " Screensaver mutex", POND_MAKER " Screensaver event",
                              POND_MAKER " Animated Wallpaper mutex", POND_MAKER " Animated Wallpaper event",
                              POND_MAKER " Animated Wallpaper pause event"};
    identity.strReloadMessage = kReloadSettingsMessageName;
    identity.strAutorunValue = kAutorunValueName;
    // A relative path of two levels, the maker name and then the full name, joined by a backslash.
    identity.strUserDataFolder = POND_MAKER "\\" POND_FULL_NAME;
    identity.strManagerEventPrefix = POND_MAKER " screensaver manager event";
    return identity;
}
