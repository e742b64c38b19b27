// The maker's addresses that the framework shows or sends: the product gives them (the shell hands
// over its identity's), so the engine names no maker. Empty until given.
#pragma once

#include <string>

struct SMakerAddresses
{
    // The support page that the fatal errors about missing devices refer the user to.
    std::string strHelpPage;
    // The mail address that the wallpaper's fatal error asks the user to write to.
    std::string strSupportAddress;
    // The "Origin" header of the usage statistics' hits.
    std::string strWebsite;
};
