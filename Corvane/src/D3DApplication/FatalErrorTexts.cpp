/*
 * Builds the text shown for a fatal error code. It looks the code up in a fixed table, or uses the
 * generic text if the code is not in it. It then appends the help page or the support address kept
 * by SetMakerAddresses, passes the result through the caller's translate callback if the row asks
 * for it, and adds a translated exit notice after a blank line. Rows that end with an address take
 * whatever was last set, so SetMakerAddresses should run before Compose.
 */
#include "Engine/D3DApplication/FatalErrorTexts.h"

#include "Engine/D3DApplication/ApplicationErrors.h"

#include <d3d9.h>

namespace
{
// The maker's address that ends a text.
enum class EMakerAddress
{
    None,
    HelpPage,
    SupportAddress,
};

// One table row: the code it answers, the English text, which stored address completes it, and
// whether the finished text, address included, goes through the translate callback.
struct FatalErrorText
{
    HRESULT code;
    const char* text;
    EMakerAddress suffix;
    bool translated;
};

// Searched front to back and the first matching code wins, so a duplicate code would be hidden by
// the earlier row.
const FatalErrorText kFatalErrorTexts[] = {
    {APP_E_NO_DIRECT3D,
     "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is correctly "
     "installed on your\nsystem",
     EMakerAddress::None, false},
    {APP_E_NO_COMPATIBLE_DEVICES, "Could not find any compatible Direct3D devices.\nPlease refer to ",
     EMakerAddress::HelpPage, true},
    {APP_E_NO_WINDOWED_MODE,
     "This sample cannot run in a desktop\nwindow with the current display settings.\nPlease change your desktop "
     "settings to a\n16- or 32-bit display mode and re-run this\nsample.",
     EMakerAddress::None, false},
    {APP_E_NO_HARDWARE_DEVICE, "No hardware-accelerated Direct3D devices were found.\nPlease refer to ",
     EMakerAddress::HelpPage, true},
    {APP_E_MISSING_FUNCTIONALITY,
     "This program requires functionality that is\nnot available on your Direct3D hardware\naccelerator.",
     EMakerAddress::None, false},
    {APP_E_NO_WINDOW_RENDERING, "Your Direct3D hardware accelerator cannot\nrender into a window.\n",
     EMakerAddress::None, false},
    {APP_E_NO_WINDOW_RENDERING_MODE,
     "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display settings.\n",
     EMakerAddress::None, false},
    {APP_E_MISSING_FUNCTIONALITY_MODE,
     "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator with the "
     "current desktop display\nsettings.\n",
     EMakerAddress::None, false},
    {APP_E_NONZERO_REFCOUNT,
     "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up).",
     EMakerAddress::None, false},
    {APP_E_MEDIA_NOT_FOUND, "Could not load required media.", EMakerAddress::None, false},
    {APP_E_RESET_FAILED, "Could not reset the Direct3D device.", EMakerAddress::None, false},
    {APP_E_WALLPAPER_FAILED, "Could not initialize wallpaper mode. Please write us at ",
     EMakerAddress::SupportAddress, true},
    {E_OUTOFMEMORY, "Not enough memory.", EMakerAddress::None, true},
    {D3DERR_OUTOFVIDEOMEMORY, "Not enough video memory for selected mode.", EMakerAddress::None, true},
};
// The fallback for any code not in the table. Its S_OK code is never compared, because
// FindFatalErrorText returns it without looking at its fields.
const FatalErrorText kGenericError = {
    S_OK, "Generic application error. Enable\ndebug output for detailed information.", EMakerAddress::None, false};

const FatalErrorText& FindFatalErrorText(HRESULT code)
{
    for (const FatalErrorText& entry : kFatalErrorTexts)
    {
        if (entry.code == code)
            return entry;
    }
    return kGenericError;
}
}  // namespace

// Only the help page and the support address are kept; Compose reads nothing else from the
// addresses.
void CFatalErrorTexts::SetMakerAddresses(const SMakerAddresses& addresses)
{
    m_strHelpPage = addresses.strHelpPage;
    m_strSupportAddress = addresses.strSupportAddress;
}

std::string CFatalErrorTexts::Compose(HRESULT code, const Translate& translate) const
{
    const FatalErrorText& entry = FindFatalErrorText(code);
    std::string text = entry.text;
    if (entry.suffix == EMakerAddress::HelpPage)
        text += m_strHelpPage;
    else if (entry.suffix == EMakerAddress::SupportAddress)
        text += m_strSupportAddress;
    // Translation runs after the address is appended, so the whole sentence is translated as one
    // string, address included.
    if (entry.translated)
        text = translate(text);
    // The exit notice is translated for every code. For example, APP_E_RESET_FAILED gives "Could
    // not reset the Direct3D device." followed by "\n\n" and the translated notice.
    return text + "\n\n" + translate("This screensaver will now exit.");
}
