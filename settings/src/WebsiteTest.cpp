/*
 * Checks the address for each tag that has a local site and for three tags that do not: another
 * language, the empty tag, and an upper-case tag, which shows that the match is case-sensitive.
 */
#include "Website.h"

#include <gtest/gtest.h>

TEST(Website, AddressOfTheInterfaceLanguage)
{
    const struct
    {
        const char* language;
        const char* address;
    } cases[] = {
        {"fr", "https://fr.brightmoor.com?source=pondwick&url=settings_more"},
        {"de", "https://de.brightmoor.com?source=pondwick&url=settings_more"},
        {"ru", "https://ru.brightmoor.com?source=pondwick&url=settings_more"},
        {"en", "https://www.brightmoor.com?source=pondwick&url=settings_more"},
        {"", "https://www.brightmoor.com?source=pondwick&url=settings_more"},
        {"FR", "https://www.brightmoor.com?source=pondwick&url=settings_more"},
    };
    // All cases run in one test, so the tag is streamed into the failure message to name the case
    // that failed.
    for (const auto& c : cases)
        EXPECT_EQ(c.address, GetWebsiteAddress(c.language)) << c.language;
}
