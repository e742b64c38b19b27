// Reports the desktop as a newly started program sees it: the desktop picture, its
// "WallpaperStyle" and the desktop background colour. A program reads these settings once and keeps
// them (Wine does so for the picture and the system colours), so a test that wants to see what
// another process changed starts this program after the change instead of asking in its own process.
//
//   DesktopReport.exe <report file>
//
// The report file gets three lines: the picture's path, the style (empty when there is none) and
// the colour as a hexadecimal COLORREF.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: DesktopReport <report file>\n");
        return 2;
    }
    char wallpaper[MAX_PATH] = {};
    SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, wallpaper, 0);
    char style[MAX_PATH] = {};
    DWORD size = sizeof(style);
    if (RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "WallpaperStyle", RRF_RT_REG_SZ, nullptr, style,
                     &size) != ERROR_SUCCESS)
        style[0] = '\0';
    const COLORREF color = GetSysColor(COLOR_BACKGROUND);

    FILE* report = fopen(argv[1], "wb");
    if (!report)
        return 1;
    fprintf(report, "%s\n%s\n%08lx\n", wallpaper, style, static_cast<unsigned long>(color));
    fclose(report);
    return 0;
}
