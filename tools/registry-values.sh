# Registry text values a script changes for its runs and puts back when it ends: remember each one
# first (or that there was none), then restore_values in the script's exit trap.
# Sourced, not run, after wine-env.sh.
#   remember_value 'HKLM\Software\Brightmoor' LogsRootDir
#   set_value 'HKLM\Software\Brightmoor' LogsRootDir 'C:\logs'
saved_values=()
remember_value() {
    local key="$1" name="$2" previous
    previous="$(wine reg query "$key" /v "$name" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$name *REG_SZ *//p")" || true
    saved_values+=("$key|$name|$previous")
}
set_value() {
    wine reg add "$1" /v "$2" /t REG_SZ /d "$3" /f >/dev/null 2>&1
}
restore_values() {
    local entry key name previous
    for entry in "${saved_values[@]}"; do
        IFS='|' read -r key name previous <<<"$entry"
        if [ -n "$previous" ]; then
            set_value "$key" "$name" "$previous"
        else
            wine reg delete "$key" /v "$name" /f >/dev/null 2>&1 || true
        fi
    done
}
