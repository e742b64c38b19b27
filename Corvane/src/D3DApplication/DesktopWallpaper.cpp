/*
 * Replaces the user's desktop wallpaper and background colour with a key picture and a key colour
 * while a renderer draws into the desktop, then puts the user's choices back. The usual order is
 * CreateOverlayRenderer (which also captures the current desktop), then SetDesktopWallpaper and
 * SetDesktopBackgroundColor, then Render calls, then RestoreDesktopWallpaper and ReleaseRenderers.
 * Before the desktop changes, the captured state is written under the given HKCU key behind a
 * mark, so RestoreLeftoverDesktop at the next start can undo a run that was killed. Switching
 * composition off is recorded the same way. An empty key turns this persistence off.
 */
#include "Engine/D3DApplication/DesktopWallpaper.h"

#include "Engine/Utils/Log.h"
#include "Engine/Utils/Registry.h"
#include "Engine/Utils/SystemHelpers.h"

namespace
{
// The style written while the key picture shows; IsStyleOtherThanStretch compares against it to
// tell whether the user chose another style meanwhile.
constexpr char kStretchStyle[] = "2";
constexpr char kKeyPictureName[] = "Background.bmp";
// Also sizes ReadText's buffer, one char larger for the terminator.
constexpr DWORD kModulePathLength = 260;

// The saved desktop under the product's key while it is replaced.
constexpr char kSavedMark[] = "SavedDesktop";
constexpr char kSavedWallpaper[] = "SavedWallpaper";
constexpr char kSavedStyle[] = "SavedWallpaperStyle";
constexpr char kSavedColor[] = "SavedBackgroundColor";
constexpr char kSavedManagesColor[] = "SavedManagesBackgroundColor";
// The picture that replaced the user's: the program that finds it left may lie in another folder.
constexpr char kSavedKeyPicture[] = "SavedKeyPicture";
// Holds 1 only between SwitchCompositionOff and RestoreComposition, and is deleted separately from
// the saved-desktop values.
constexpr char kCompositionMark[] = "CompositionSwitchedOff";

// The program's folder (with its final "\") and the key picture's name.
std::string KeyPicturePath()
{
    return GetModuleDirectory() + kKeyPictureName;
}

// An open key of HKCU, closed when it goes.
class CUserKey
{
public:
    // With create set, a missing key is made; otherwise only an existing key opens. On failure the
    // handle is null, and every caller checks Get() before use.
    CUserKey(const std::string& subKey, bool create)
    {
        const LONG result = create ? RegCreateKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr,
                                                     REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &m_hKey,
                                                     nullptr)
                                   : RegOpenKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ | KEY_WRITE, &m_hKey);
        if (result != ERROR_SUCCESS)
            m_hKey = nullptr;
    }
    ~CUserKey()
    {
        if (m_hKey)
            RegCloseKey(m_hKey);
    }
    // Copying is deleted so the handle is closed exactly once.
    CUserKey(const CUserKey&) = delete;
    CUserKey& operator=(const CUserKey&) = delete;

    HKEY Get() const { return m_hKey; }

private:
    HKEY m_hKey = nullptr;
};

// Callers compare the result with 1, so any other value counts as not set.
DWORD ReadDword(const CUserKey& key, const char* name)
{
    DWORD value = 0;
    DXUtil::ReadRegDword(key.Get(), name, &value, 0);
    return value;
}

std::string ReadText(const CUserKey& key, const char* name)
{
    char text[kModulePathLength + 1] = {};
    DXUtil::ReadRegText(key.Get(), name, text, sizeof(text), "");
    return text;
}
}  // namespace

// The key picture path is taken once from the module folder; RestoreLeftoverDesktop may swap it
// for a saved path for the length of one restore.
DesktopWallpaper::DesktopWallpaper(IDesktopSystem& system, std::string savedStateKey)
    : m_System(system), m_strSavedStateKey(std::move(savedStateKey)), m_strKeyPicturePath(KeyPicturePath())
{
}

// A run that ends without its stop (an early close) still gives the user's desktop back.
DesktopWallpaper::~DesktopWallpaper()
{
    // Restores only while the key picture is still the wallpaper, or while the managed colour is
    // still the key colour. After a regular restore both checks fail (wallpaper is the user's,
    // colour is not the key), so nothing is set twice.
    const bool replaced =
        !IsWallpaperReplaced() || (m_bManageBackgroundColor && !IsBackgroundColorReplaced());
    if (m_bSaved && replaced)
        RestoreDesktopWallpaper();
    // Runs in every case; it returns at once unless this object switched composition off.
    RestoreComposition();
}

HRESULT DesktopWallpaper::SaveDesktopWallpaper()
{
    // Cleared first so m_bSaved is true only after all three values are taken. The values are kept
    // in memory only; KeepSavedState writes them to the registry later.
    m_bSaved = false;
    m_SavedDesktop.BackgroundColor = m_System.GetBackgroundColor();
    m_strSavedStyle = m_System.GetWallpaperStyle();
    m_SavedDesktop.strWallpaper = m_System.GetWallpaper();
    m_bSaved = true;
    return S_OK;
}

HRESULT DesktopWallpaper::SetDesktopWallpaper()
{
    // Persisted before anything on the desktop changes, so a kill right after still leaves a full
    // record to restore from.
    KeepSavedState();
    // The style goes first because the shell applies it when the picture is set.
    m_System.SetWallpaperStyle(kStretchStyle);
    m_System.SetWallpaper(m_strKeyPicturePath);
    m_System.RedrawDesktop();
    return S_OK;
}

HRESULT DesktopWallpaper::SetDesktopBackgroundColor()
{
    // Needs an active renderer: without one the key colour would show on the desktop with nothing
    // drawing over it.
    if (!m_pRenderer || !m_bOutputActive)
        return E_FAIL;
    // Recorded even when the renderer refuses it, since the restore compares the desktop colour
    // against m_ColorKey.
    m_ColorKey = kDesktopColorKey;
    const HRESULT result = m_pRenderer->SetColorKey(kDesktopColorKey);
    // Only an exact S_OK lets the system colour change; the renderer's result is returned in
    // either case.
    if (result == S_OK && m_bManageBackgroundColor)
    {
        KeepSavedState();
        if (!m_System.SetBackgroundColor(kDesktopColorKey))
            return E_FAIL;
    }
    return result;
}

HRESULT DesktopWallpaper::RestoreDesktopWallpaper()
{
    // m_bSaved is not cleared here, so a second call repeats the checks; by then they find the
    // user's values and change nothing.
    if (!m_bSaved)
        return E_FAIL;
    // A style or a picture the user chose meanwhile is kept.
    if (!IsStyleOtherThanStretch())
        m_System.SetWallpaperStyle(m_strSavedStyle);
    // Example: the user picked C:\new.jpg meanwhile, so that picture stays. With the style still
    // the stretch one, the saved style was just written, and the picture is set again so the shell
    // applies that style to it.
    if (m_System.GetWallpaper() == m_strKeyPicturePath)
        m_System.SetWallpaper(m_SavedDesktop.strWallpaper);
    else if (!IsStyleOtherThanStretch())
        m_System.SetWallpaper(m_System.GetWallpaper());
    // The colour goes back only if it is still the key colour. A failure returns before
    // ForgetSavedState, so the registry record survives for the next start.
    if (m_bManageBackgroundColor && m_System.GetBackgroundColor() == m_ColorKey &&
        !m_System.SetBackgroundColor(m_SavedDesktop.BackgroundColor))
        return E_FAIL;
    ForgetSavedState();
    return S_OK;
}

HRESULT DesktopWallpaper::CreateOverlayRenderer(uint32_t width, uint32_t height)
{
    // The desktop is captured before the renderer starts, so it is captured even when Init fails.
    SaveDesktopWallpaper();
    m_bOutputActive = false;
    m_pOverlayRenderer = std::make_unique<OverlayRenderer>(m_System);
    const HRESULT result = m_pOverlayRenderer->Init(width, height);
    // Set whether or not Init succeeds.
    m_bManageBackgroundColor = true;
    if (FAILED(result))
    {
        // On failure no renderer remains and the output stays inactive, so Render and
        // SetDesktopBackgroundColor return E_FAIL.
        m_pOverlayRenderer.reset();
        return result;
    }
    // m_pRenderer only borrows the object owned by m_pOverlayRenderer.
    m_pRenderer = m_pOverlayRenderer.get();
    m_bOutputActive = true;
    return result;
}

HRESULT DesktopWallpaper::Render(const void* pixels)
{
    if (!m_pRenderer || !m_bOutputActive)
        return E_FAIL;
    return m_pRenderer->Render(pixels);
}

void DesktopWallpaper::ReleaseRenderers()
{
    // DirectDraw is released while the overlay renderer still exists.
    if (m_pOverlayRenderer)
        m_pOverlayRenderer->ReleaseDirectDraw();
    // The borrowed pointer is cleared before the owners are destroyed, so it never points at a
    // freed renderer.
    m_pRenderer = nullptr;
    m_bOutputActive = false;
    m_pOverlayRenderer.reset();
    m_pGdiRenderer.reset();
}

void DesktopWallpaper::EnablePreconvertedFrames()
{
    // Affects only the current renderer; without one this does nothing.
    if (m_pRenderer)
        m_pRenderer->SetPreconverted(true);
}

bool DesktopWallpaper::IsWallpaperReplaced()
{
    // True for any wallpaper but the key picture, including the user's own.
    return m_System.GetWallpaper() != m_strKeyPicturePath;
}

bool DesktopWallpaper::IsStyleOtherThanStretch()
{
    return m_System.GetWallpaperStyle() != kStretchStyle;
}

bool DesktopWallpaper::IsBackgroundColorReplaced()
{
    return m_System.GetBackgroundColor() != m_ColorKey;
}

void DesktopWallpaper::SwitchCompositionOff()
{
    // Composition that was already off is not recorded, so RestoreComposition will not switch on
    // something this run never switched off.
    if (!m_System.IsCompositionEnabled())
        return;
    // The mark is written before switching, so a kill right after still leaves it for the next
    // start.
    WriteCompositionMark(true);
    m_System.SwitchComposition(false);
    m_bCompositionSwitchedOff = true;
}

void DesktopWallpaper::RestoreComposition()
{
    if (!m_bCompositionSwitchedOff)
        return;
    // Switches on only if it is still off. The flag is cleared first so a second call returns at
    // once.
    if (!m_System.IsCompositionEnabled())
        m_System.SwitchComposition(true);
    m_bCompositionSwitchedOff = false;
    WriteCompositionMark(false);
}

bool DesktopWallpaper::RestoreLeftoverDesktop()
{
    if (m_strSavedStateKey.empty())
        return false;
    // Opened without creating it: if no key exists there is nothing left to restore.
    const CUserKey key(m_strSavedStateKey, false);
    if (!key.Get())
        return false;
    bool restored = false;
    if (ReadDword(key, kSavedMark) == 1)
    {
        LogPrint(GlobalLog, "Restoring the desktop wallpaper that the last run left.\n");
        m_SavedDesktop.strWallpaper = ReadText(key, kSavedWallpaper);
        // The key colour itself is not saved, so m_ColorKey is set below to kDesktopColorKey, the
        // only colour SetDesktopBackgroundColor applies.
        m_SavedDesktop.BackgroundColor = ReadDword(key, kSavedColor);
        m_strSavedStyle = ReadText(key, kSavedStyle);
        m_bManageBackgroundColor = ReadDword(key, kSavedManagesColor) == 1;
        const std::string keyPicture = ReadText(key, kSavedKeyPicture);
        if (!keyPicture.empty())
            m_strKeyPicturePath = keyPicture;
        m_ColorKey = kDesktopColorKey;
        // The loaded state stands in for a capture so RestoreDesktopWallpaper runs; the fields are
        // reset afterwards so this object starts clean.
        m_bSaved = true;
        RestoreDesktopWallpaper();
        m_bSaved = false;
        m_bManageBackgroundColor = false;
        m_ColorKey = 0;
        m_strKeyPicturePath = KeyPicturePath();
        restored = true;
    }
    if (ReadDword(key, kCompositionMark) == 1)
    {
        LogPrint(GlobalLog, "Switching desktop composition back on after the last run.\n");
        // Marked as switched off by this object, so RestoreComposition goes ahead and then deletes
        // the mark.
        m_bCompositionSwitchedOff = true;
        RestoreComposition();
        restored = true;
    }
    // True if either mark was found. A second call finds none, because the restore deleted both.
    return restored;
}

void DesktopWallpaper::KeepSavedState()
{
    // Without a captured desktop there is nothing worth persisting. The method is called again
    // before each desktop change and rewrites the same values each time.
    if (m_strSavedStateKey.empty() || !m_bSaved)
        return;
    const CUserKey key(m_strSavedStateKey, true);
    if (!key.Get())
        return;
    DXUtil::WriteRegText(key.Get(), kSavedWallpaper, m_SavedDesktop.strWallpaper.c_str());
    DXUtil::WriteRegText(key.Get(), kSavedStyle, m_strSavedStyle.c_str());
    DXUtil::WriteRegDword(key.Get(), kSavedColor, m_SavedDesktop.BackgroundColor);
    DXUtil::WriteRegDword(key.Get(), kSavedManagesColor, m_bManageBackgroundColor ? 1 : 0);
    DXUtil::WriteRegText(key.Get(), kSavedKeyPicture, m_strKeyPicturePath.c_str());
    // Written last: a mark without the values never happens.
    DXUtil::WriteRegDword(key.Get(), kSavedMark, 1);
    // Flushed so the record reaches disk before the desktop is changed.
    RegFlushKey(key.Get());
}

void DesktopWallpaper::ForgetSavedState()
{
    if (m_strSavedStateKey.empty())
        return;
    const CUserKey key(m_strSavedStateKey, false);
    if (!key.Get())
        return;
    // The mark is deleted first, so a partial deletion never leaves a mark over missing values.
    // The composition mark is left alone.
    for (const char* name : {kSavedMark, kSavedWallpaper, kSavedStyle, kSavedColor, kSavedManagesColor, kSavedKeyPicture})
        RegDeleteValueA(key.Get(), name);
}

void DesktopWallpaper::WriteCompositionMark(bool switchedOff)
{
    if (m_strSavedStateKey.empty())
        return;
    // The key is created only when writing the mark; when clearing it, a missing key means there
    // is nothing to delete.
    const CUserKey key(m_strSavedStateKey, switchedOff);
    if (!key.Get())
        return;
    if (switchedOff)
    {
        DXUtil::WriteRegDword(key.Get(), kCompositionMark, 1);
        RegFlushKey(key.Get());
    }
    else
    {
        RegDeleteValueA(key.Get(), kCompositionMark);
    }
}
