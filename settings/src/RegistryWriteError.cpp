/*
 * Shows one fixed registry-write message with an "Error!" caption, both passed through Translate,
 * in a modal error box owned by the given window.
 */
#include "RegistryWriteError.h"

#include "Engine/Utils/Translator.h"

namespace
{
const char kRegistryWriteError[] =
    "Error writing to the system registry. Please NOTE: You need to have sufficient administrative rights to run "
    "this program successfully.";
}  // namespace

void ShowRegistryWriteError(HWND owner)
{
    // MessageBoxA returns only when the user closes the box, so the caller's next step waits for
    // it.
    MessageBoxA(owner, Translate(kRegistryWriteError).c_str(), Translate("Error!").c_str(), MB_ICONERROR | MB_OK);
}
