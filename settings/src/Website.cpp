/*
 * Picks the local site whose language tag equals the given tag exactly, and appends the visit
 * query. Case counts, so "FR" gets the main site. Any other tag, the empty one included, gets the
 * main site.
 */
#include "Website.h"

#include "Product/ProductFacts.h"

namespace
{
const struct
{
    const char* language;
    const char* address;
} kLocalSites[] = {
    {"de", "https://de.brightmoor.com"},
    {"fr", "https://fr.brightmoor.com"},
    {"ru", "https://ru.brightmoor.com"},
};
const char kVisitQuery[] = "?source=pondwick&url=settings_more";
}  // namespace

std::string GetWebsiteAddress(const std::string& languageTag)
{
    for (const auto& site : kLocalSites)
    {
        if (languageTag == site.language)
            return std::string(site.address) + kVisitQuery;
    }
    // kVisitQuery goes after the main site's address as well, so every result carries it.
    return std::string(kMakerWebsite) + kVisitQuery;
}
