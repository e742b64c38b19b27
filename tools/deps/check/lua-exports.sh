#!/usr/bin/env bash
# Checks that a program exports LuaJIT's C API and nothing else: lua-exports.sh <program.exe>.
set -euo pipefail
exports=$(x86_64-w64-mingw32-objdump -p "$1" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] //p')
others=$(grep -vE '^(lua_|luaL_|luaopen_|luaJIT_)' <<<"$exports" || true)
if [ -n "$others" ]; then
    echo "exports other than the Lua C API:" $others
    exit 1
fi
for needed in luaL_newstate luaL_openlibs lua_pcall lua_pushcclosure luaopen_base; do
    grep -qx "$needed" <<<"$exports" || { echo "missing export $needed"; exit 1; }
done
echo "$(wc -l <<<"$exports") exports, all of the Lua C API"
