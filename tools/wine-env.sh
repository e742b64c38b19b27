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
    # Sound goes to a null device so that tests never need a sound card; a test that measures what
    # was played brings a set-up of its own.
    local null_sound="$PONDWICK_CACHE/asound.conf"
    if [ ! -f "$null_sound" ]; then
        mkdir -p "$PONDWICK_CACHE"
        cat > "$null_sound" <<'ALSA'
pcm.!default { type file slave.pcm "null" file "/dev/null" format "raw" }
pcm.null { type null }
ctl.!default { type hw card 0 }
ALSA
    fi
    export ALSA_CONFIG_PATH="${ALSA_CONFIG_PATH:-$null_sound}"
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

# Switches to a prefix of the caller's own, "<the project's prefix>-<name>", so that programs run
# side by side without sharing a registry, a desktop or a wineserver: a screensaver started in one
# would close another's, and a test's registry values would steer the other's run. Made once from
# the project's prefix (which must exist), and made again when that one is made again. Wine's own
# programs and libraries are nearly all of a prefix's 700 MB and nothing here writes them: the copy
# links them and copies only the rest (the registry, the users' folders, the settings files).
pondwick_use_own_prefix() {
    local base="$WINEPREFIX"
    local own="$base-$1"
    if [ ! -f "$own/.pondwick-ready" ] || [ "$base/.pondwick-ready" -nt "$own/.pondwick-ready" ]; then
        rm -rf "$own" "$own.making"
        cp -a --link "$base" "$own.making"
        find "$own.making" -type f ! -path '*/drive_c/windows/system32/*' ! -path '*/drive_c/windows/winsxs/*' \
            -exec sh -c 'for f; do cp -p "$f" "$f.copy" && mv -f "$f.copy" "$f"; done' sh {} +
        mv "$own.making" "$own"
    fi
    export WINEPREFIX="$own"
}

# Ends a wineserver still running for the prefix, with its programs. A prefix serves one display at a
# time: its wineserver's desktop holds the screen's size of the display it started on (a run that was
# killed left it, or another command started it there), and a program started for another display
# asks that size of its own. The renderer's full-screen device then fails ("D3DERR_NOTAVAILABLE"),
# the windowed one it falls back to cannot read the front buffer, and windows of the other display
# are unknown on this one (X's "BadWindow"). A caller that owns the prefix calls it before
# pondwick_wine_start.
pondwick_end_other_wineserver() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
}

# Starts Wine in a prefix of its own (pondwick_use_own_prefix) on a virtual display of its own; the
# project's prefix is made first when there is none.
pondwick_wine_start_own() {
    unset DISPLAY
    if [ ! -f "$WINEPREFIX/.pondwick-ready" ]; then
        mkdir -p "$(dirname "$WINEPREFIX")"
        (
            flock 9
            pondwick_wine_start
            pondwick_wine_stop
        ) 9>"$WINEPREFIX.lock"
    fi
    pondwick_use_own_prefix "$1"
    pondwick_end_other_wineserver
    pondwick_wine_start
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
