#!/usr/bin/env bash
# libcurl from Debian's source as a static library for SMTP over Windows' own TLS (Schannel) and
# SSPI, without the other protocols or any outside library. HTTP alone stays compiled in: Debian's
# fixes in this version make the SMTP code call into it. Built with curl's own mingw makefile: its
# fixed Windows configuration spares the minutes of a configure run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build_curl() {
    local src=$1 feature defines="-DCURL_STATICLIB"
    for feature in DICT FILE FTP GOPHER IMAP LDAP LDAPS MQTT POP3 RTSP SMB TELNET TFTP \
        ALTSVC HSTS COOKIES DOH; do
        defines+=" -DCURL_DISABLE_$feature"
    done
    mkdir -p "$src/lib/$DEPS_HOST"
    CPPFLAGS="$defines" deps_logged "$src/build.log" make -C "$src/lib" -f Makefile.mk \
        -j "$DEPS_JOBS" CC="$DEPS_HOST-gcc-posix" AR="$DEPS_HOST-ar" TRIPLET="$DEPS_HOST" \
        CFG=-schannel-sspi-ipv6 libcurl.a
    install -m 644 "$src/lib/libcurl.a" "$DEPS_PREFIX/lib/"
    mkdir -p "$DEPS_PREFIX/include/curl"
    install -m 644 "$src"/include/curl/*.h "$DEPS_PREFIX/include/curl/"
}

deps_build curl curl "${BASH_SOURCE[0]}" build_curl
