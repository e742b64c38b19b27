// The names the product hands the engine, as the installer, the settings program, the outside
// screensaver manager and earlier versions of the program know them: a change here loses the user's
// settings, log or caches.
#include "Product/ProductFacts.h"

#include <gtest/gtest.h>

#include <string>

TEST(ProductFacts, TheIdentityKeepsTheNamesThatOthersKnow)
{
    const SProductIdentity identity = GetProductIdentity();
    const struct
    {
        const std::string& actual;
        const char* expected;
    } cases[] = {
        {identity.strMakerName, "Brightmoor"},
        {identity.strMakerKey, "Software\\Brightmoor"},
        {identity.strProductKey, "Software\\Brightmoor\\Pondwick 3D Screensaver"},
        {identity.strFullName, "Pondwick 3D Screensaver"},
        {identity.strUserDataFolder, "Brightmoor\\Pondwick 3D Screensaver"},
        {identity.strManagerEventPrefix, "Brightmoor screensaver manager event"},
        {identity.makerAddresses.strHelpPage, "https://www.brightmoor.com/support/pondwick"},
        {identity.makerAddresses.strSupportAddress, "support@brightmoor.com"},
        {identity.makerAddresses.strWebsite, "https://www.brightmoor.com"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.actual);
    EXPECT_EQ(identity.makerAddresses.strWebsite, kMakerWebsite) << "both programs' statistics name one site";
}
