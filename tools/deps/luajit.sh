#!/usr/bin/env bash
# LuaJIT from Debian's source as a static library, its headers in include/luajit-2.1, and
# lib/luajit.def: the list of its C API functions that a program exports (pondwick_export_lua_api).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# The C API is what the public headers declare among the library's lua*/luaL*/luaopen*/luaJIT* symbols.
write_exports() {
    local src=$1 symbol
    echo EXPORTS
    "$DEPS_HOST-nm" -g --defined-only "$src/libluajit.a" |
        awk '$2 == "T" && $3 ~ /^(lua_|luaL_|luaopen_|luaJIT_)/ { print $3 }' | sort -u |
        while read -r symbol; do
            if grep -qw "$symbol" "$src"/{lua.h,lauxlib.h,lualib.h,luajit.h}; then
                echo "    $symbol"
            fi
        done
}

build_luajit() {
    local src=$1/src include="$DEPS_PREFIX/include/luajit-2.1"
    deps_logged "$1/build.log" make -C "$1" -j "$DEPS_JOBS" HOST_CC=gcc CROSS="$DEPS_HOST-" \
        TARGET_SYS=Windows BUILDMODE=static
    mkdir -p "$include"
    install -m 644 "$src"/{lua.h,luaconf.h,lualib.h,lauxlib.h,lua.hpp,luajit.h} "$include/"
    install -m 644 "$src/libluajit.a" "$DEPS_PREFIX/lib/"
    write_exports "$src" >"$DEPS_PREFIX/lib/luajit.def"
}

deps_build luajit luajit "${BASH_SOURCE[0]}" build_luajit
