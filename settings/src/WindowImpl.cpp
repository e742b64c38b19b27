/*
 * Registers one window class and routes its messages to C++ objects. Create passes the object as
 * the creation parameter. WindowProc stores it in the window's user data at WM_NCCREATE and hands
 * each later message to ProcessWindowMessage. The link is cut at WM_NCDESTROY or in the
 * destructor, whichever comes first.
 */
#include "WindowImpl.h"

#include "Module.h"

namespace
{
const char kWindowClassName[] = "Pondwick Settings Window";

bool RegisterWindowClass(HINSTANCE instance, WNDPROC procedure)
{
    WNDCLASSEXA windowClass = {};
    // A class already registered in this instance is reused, so only the first Create registers
    // it.
    if (GetClassInfoExA(instance, kWindowClassName, &windowClass))
        return true;
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    // A system colour index plus 1 is how Win32 names a system colour as a class background brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = kWindowClassName;
    return RegisterClassExA(&windowClass) != 0;
}
}  // namespace

CWindowImpl::~CWindowImpl()
{
    // m_hWnd is null when the window was never made or when WM_NCDESTROY has already run.
    if (m_hWnd == nullptr)
        return;
    // The derived part is gone already: the window's last messages get the default handling.
    SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
    ::DestroyWindow(m_hWnd);
}

HWND CWindowImpl::Create(HWND parent, const RECT& rect, const char* title, DWORD style, DWORD exStyle, UINT id)
{
    const HINSTANCE instance = GlobalModule.GetResourceInstance();
    if (!RegisterWindowClass(instance, WindowProc))
        return nullptr;
    // A child window's menu handle is its control id.
    const HMENU menu = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id));
    // The width and height are right less left and bottom less top. this becomes lpCreateParams,
    // which WindowProc picks up at WM_NCCREATE.
    return CreateWindowExA(exStyle, kWindowClassName, title, style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, menu, instance, this);
}

LRESULT CALLBACK CWindowImpl::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The object arrives with WM_NCCREATE; the few messages before it get the default handling.
    if (message == WM_NCCREATE)
    {
        auto* const created = static_cast<CWindowImpl*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        created->m_hWnd = window;
    }
    auto* const object = reinterpret_cast<CWindowImpl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    LRESULT result = 0;
    const bool handled = object != nullptr && object->ProcessWindowMessage(window, message, wParam, lParam, result, 0);
    if (!handled)
        result = DefWindowProcA(window, message, wParam, lParam);
    // The link is cut only after the message was handled, so the object still sees WM_NCDESTROY.
    // The null handle then keeps the destructor from destroying the window a second time.
    if (message == WM_NCDESTROY && object != nullptr)
    {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        object->m_hWnd = nullptr;
    }
    return result;
}
