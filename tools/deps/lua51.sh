#!/usr/bin/env bash
# Lua 5.1 from Debian's source as a static library (the interpreter and compiler programs left out);
# its headers go to include/lua5.1, apart from LuaJIT's.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build_lua51() {
    local src=$1/src include="$DEPS_PREFIX/include/lua5.1"
    local sources=()
    mapfile -t sources < <(find "$src" -maxdepth 1 -name 'l*.c' ! -name lua.c ! -name luac.c | sort)
    deps_archive liblua5.1.a "$DEPS_HOST-gcc-posix" -O2 "${sources[@]}"
    mkdir -p "$include"
    install -m 644 "$src"/{lua.h,luaconf.h,lualib.h,lauxlib.h} "$1/etc/lua.hpp" "$include/"
}

deps_build lua51 lua5.1 "${BASH_SOURCE[0]}" build_lua51
