// The texts of the start-up's error box, one for each start-up error code: some refer the user to
// the maker's help page or mail address, which the product gives, and some go through the product's
// translation. The application owns one and shows its text with the window title as the caption.
#pragma once

#include "Engine/D3DApplication/MakerAddresses.h"

#include <windows.h>

#include <functional>
#include <string>

class CFatalErrorTexts
{
public:
    using Translate = std::function<std::string(std::string)>;

    // Of the maker's addresses the texts name the help page and the mail address; empty until given.
    void SetMakerAddresses(const SMakerAddresses& addresses);
    // The code's text (a generic one for a code without its own), a blank line and the exit sentence.
    std::string Compose(HRESULT code, const Translate& translate) const;

private:
    std::string m_strHelpPage;
    std::string m_strSupportAddress;
};
