// The maker's web site that "Visit..." opens, in the user's language where the maker has one.
#pragma once

#include <string>

// The site for the interface language ("de", "fr", "ru"; the main site for any other), with the
// query that tells the site where the visitor comes from.
std::string GetWebsiteAddress(const std::string& languageTag);
