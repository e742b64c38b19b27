// The application's start-up error codes, which CD3DApplication::ShowFatalError turns into the
// texts of its error box.
#pragma once

#include <windows.h>

// Each code sets the top bit, so FAILED treats it as a failure just like a system HRESULT. The low
// bits tell the cases apart, and they are the values the error box's texts are chosen by.
constexpr HRESULT APP_E_NO_DIRECT3D = static_cast<HRESULT>(0x82000001);
constexpr HRESULT APP_E_NO_COMPATIBLE_DEVICES = static_cast<HRESULT>(0x82000003);
constexpr HRESULT APP_E_NO_WINDOWED_MODE = static_cast<HRESULT>(0x82000004);
constexpr HRESULT APP_E_NO_HARDWARE_DEVICE = static_cast<HRESULT>(0x82000005);
constexpr HRESULT APP_E_MISSING_FUNCTIONALITY = static_cast<HRESULT>(0x82000006);
constexpr HRESULT APP_E_NO_WINDOW_RENDERING = static_cast<HRESULT>(0x82000007);
constexpr HRESULT APP_E_NO_WINDOW_RENDERING_MODE = static_cast<HRESULT>(0x82000008);
constexpr HRESULT APP_E_MISSING_FUNCTIONALITY_MODE = static_cast<HRESULT>(0x82000009);
constexpr HRESULT APP_E_NONZERO_REFCOUNT = static_cast<HRESULT>(0x8200000A);
constexpr HRESULT APP_E_MEDIA_NOT_FOUND = static_cast<HRESULT>(0x8200000B);
constexpr HRESULT APP_E_RESET_FAILED = static_cast<HRESULT>(0x8200000C);
constexpr HRESULT APP_E_WALLPAPER_FAILED = static_cast<HRESULT>(0x8200000D);
