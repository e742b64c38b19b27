// Entry point of the settings program, the file that Windows starts with its screensaver switches.
#include "CommandLine.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/MakerKey.h"
#include "InterfaceLanguage.h"
#include "PreviewWnd.h"
#include "ProductInfo.h"
#include "ScreensaverModes.h"
#include "SettingsDlg.h"
#include "SettingsLog.h"
#include "SettingsResources.h"
#include "WindowModeSetup.h"

#include <cstdint>

namespace
{
// Window numbers on the command line are handle values, which are 32-bit and sign-extended.
HWND WindowOfNumber(uint32_t number)
{
    return reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(number)));
}

// The dialog cannot open over an owner that does not exist; it then opens on its own.
HWND ExistingOwner(uint32_t number)
{
    const HWND owner = WindowOfNumber(number);
    if (owner == nullptr || IsWindow(owner))
        return owner;
    LogPrint(GlobalLog, "The window %u of the command line does not exist: the settings dialog opens without an "
             "owner\n", number);
    return nullptr;
}

void RunSettingsDialog(HINSTANCE instance, HWND owner)
{
    const CWindowModeSetup setup(instance);
    CSettingsDlg dialog;
    if (dialog.DoModal(IDD_SETTINGS, owner) == -1)
        LogPrint(GlobalLog, "ERROR: the settings dialog could not be opened: %lu\n", GetLastError());
}

void RunPreview(HINSTANCE instance, HWND parent)
{
    const CWindowModeSetup setup(instance);
    RunPreviewWindow(parent);
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    SetMakerKey(kMakerKey);
    OpenSettingsLog();
    const ScreensaverCommand command = ParseScreensaverCommandLine(GetCommandLineA());
    LogPrint(GlobalLog, "%s %s settings program, mode %i, window %u\n", kProductName, kProductVersion,
             static_cast<int>(command.mode), command.window);
    UseInterfaceLanguage();
    switch (command.mode)
    {
    case ModeSettings: RunSettingsDialog(instance, ExistingOwner(command.window)); break;
    case ModePreview: RunPreview(instance, WindowOfNumber(command.window)); break;
    case ModeRun: RunScreensaver(); break;
    case ModeChangePassword: ChangeScreensaverPassword(); break;
    case ModeNone: break;
    }
    return 0;
}
