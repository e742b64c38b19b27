# Prepares Wine for running the programs and tests: a dedicated prefix (made once and reused),
# an X display (a virtual one when there is none; PONDWICK_XVFB_SCREEN gives its size, 1280x1024x24
# unless set), a persistent wineserver and a null sound device.
# Sourced, not run; pondwick_wine_stop undoes what pondwick_wine_start started.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

export WINEPREFIX="${WINEPREFIX:-$PONDWICK_CACHE/wineprefix}"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer dialogs: nothing here needs .NET or the HTML engine.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

PONDWICK_XVFB_PID=""

pondwick_start_display() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        return 0
    fi
    # Xvfb takes the first free display number itself and writes it, with a line end, to
    # descriptor 3 once it accepts clients.
    local number_file
    number_file="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 "${PONDWICK_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    PONDWICK_XVFB_PID=$!
    local i
    for i in $(seq 1 100); do
        if [ "$(wc -l <"$number_file")" -ge 1 ]; then
            export DISPLAY=":$(head -n 1 "$number_file")"
            rm -f "$number_file"
            return 0
        fi
        kill -0 "$PONDWICK_XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$number_file"
    kill "$PONDWICK_XVFB_PID" 2>/dev/null || true
    PONDWICK_XVFB_PID=""
    echo "Could not start a virtual X display" >&2
    return 1
}

pondwick_make_prefix() {
    # Sound goes to a null device so that tests never need a sound card.
    export ALSA_CONFIG_PATH="$PONDWICK_CACHE/asound.conf"
    if [ ! -f "$ALSA_CONFIG_PATH" ]; then
        mkdir -p "$PONDWICK_CACHE"
        cat > "$ALSA_CONFIG_PATH" <<'ALSA'
pcm.!default { type file slave.pcm "null" file "/dev/null" format "raw" }
pcm.null { type null }
ctl.!default { type hw card 0 }
ALSA
    fi
    if [ -f "$WINEPREFIX/.pondwick-ready" ]; then
        return 0
    fi
    say "Making the Wine prefix $WINEPREFIX (once)"
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    wineboot -i >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.pondwick-ready"
}

# Runs a change of the prefix once: the marker file named first records that it was made.
#   pondwick_once_in_prefix .pondwick-<what> wine reg add ...
pondwick_once_in_prefix() {
    local marker="$WINEPREFIX/$1"
    shift
    if [ -f "$marker" ]; then
        return 0
    fi
    "$@" >/dev/null 2>&1
    wineserver -w
    touch "$marker"
}

# Tests never send usage statistics: the switch is a text value, the kind the statistics count. A
# prefix made before held it as a number, so it is written once more in every such prefix.
pondwick_disable_analytics() {
    pondwick_once_in_prefix .pondwick-analytics-text \
        wine reg add 'HKLM\Software\Brightmoor' /v DisableAnalytics /t REG_SZ /d 1 /f
}

# Wine's Direct3D runs its commands on a thread of its own by default ("csmt"), whose caller spins
# while the software renderer draws: on two cores a frame then takes a fifth longer and a renderer
# held to its frame cap keeps most of a core busy. The project's prefix runs Direct3D on the calling
# thread (a user setting of the prefix; the programs do not change). Written once in every prefix.
pondwick_direct3d_on_caller_thread() {
    pondwick_once_in_prefix .pondwick-csmt-off \
        wine reg add 'HKCU\Software\Wine\Direct3D' /v csmt /t REG_DWORD /d 0 /f
}

# Tests put back what they change in the prefix's registry when they end, but a run that is killed
# leaves it changed (a log folder that no longer exists, a desktop picture of a test, a test's
# Windows version for the renderer, a test's pictures folder), and the next run would start from
# there. The test command starts from a known state: every value and key the tests write, cleared,
# and the desktop and the pictures folder as a new prefix has them; "DisableAnalytics" is written
# again. Kept in step with what the tests write (their CScopedRegistryText, CScopedUserText,
# CScopedPicturesFolder and registry writes under these keys).
pondwick_clear_test_registry() {
    local file
    file="$(mktemp --suffix=.reg)"
    cat > "$file" <<'REG'
REGEDIT4

[-HKEY_LOCAL_MACHINE\Software\Brightmoor]

[HKEY_LOCAL_MACHINE\Software\Brightmoor]
"DisableAnalytics"="1"

[-HKEY_CURRENT_USER\Software\Brightmoor]
[-HKEY_CURRENT_USER\Software\Brightmoor Tests]
[-HKEY_CURRENT_USER\Software\CorvaneTests]
[-HKEY_CURRENT_USER\Software\PondwickTests]
[-HKEY_CURRENT_USER\Software\Wine\AppDefaults\Pondwick 3D Screensaver.exe]
[-HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pondwick 3D Screensaver]
[-HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pondwick 3D Screensaver_is1]
[-HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pondwick 3D Screensaver and Animated Wallpaper_is1]
[-HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\ProgramFilesTest 3D Screensaver_is1]
[-HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\ProgramFilesTest 3D Screensaver and Animated Wallpaper_is1]

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run]
"BrightmoorAnimatedWallpaper"=-

; "%USERPROFILE%\Pictures", the user's own pictures folder.
[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders]
"My Pictures"=hex(2):25,55,53,45,52,50,52,4f,46,49,4c,45,25,5c,50,69,63,74,75,72,65,73,00

[HKEY_CURRENT_USER\Control Panel\Desktop]
"Wallpaper"=""
"WallpaperStyle"=-
"TileWallpaper"=-
"ScreenSaveTimeOut"=-
"ScreenSaverIsSecure"=-

[HKEY_CURRENT_USER\Control Panel\Colors]
"Background"="37 111 149"
REG
    local result=0
    wine regedit /S "$(winepath -w "$file")" >/dev/null 2>&1 || result=$?
    rm -f "$file"
    if [ "$result" -ne 0 ]; then
        echo "Could not clear the test values in the prefix's registry" >&2
        return 1
    fi
}

pondwick_wine_start() {
    pondwick_start_display
    pondwick_make_prefix
    pondwick_disable_analytics
    pondwick_direct3d_on_caller_thread
    # One wineserver for the whole run, so each program start costs about a second.
    wineserver -p >/dev/null 2>&1 || true
    # Start Wine's own services now, detached from any caller's output: started later by a test they
    # would inherit its output pipe and keep CTest waiting for them to close it.
    wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
}

pondwick_wine_stop() {
    wineserver -k >/dev/null 2>&1 || true
    if [ -n "$PONDWICK_XVFB_PID" ]; then
        kill "$PONDWICK_XVFB_PID" 2>/dev/null || true
        wait "$PONDWICK_XVFB_PID" 2>/dev/null || true
        PONDWICK_XVFB_PID=""
    fi
}
