#!/usr/bin/env bash
# Adds Debian's source entries (deb-src) for the suites the machine already uses, once and as root,
# so that apt-get source can fetch the libraries. Both of Debian's forms are read: the one-line
# /etc/apt/sources.list of an installed system and the deb822 debian.sources of a container.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

apt_lists=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
if grep -qsE '^\s*(Types:.*deb-src|deb-src\s)' "${apt_lists[@]}"; then
    exit 0
fi

say "Adding Debian source entries to /etc/apt/sources.list.d/pondwick-sources.*"
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    grep -vE '^\s*#' /etc/apt/sources.list.d/debian.sources |
        sed -E 's/^Types:.*/Types: deb-src/' >/etc/apt/sources.list.d/pondwick-sources.sources
fi
if [ -f /etc/apt/sources.list ]; then
    sed -nE 's/^\s*deb(\s)/deb-src\1/p' /etc/apt/sources.list >/etc/apt/sources.list.d/pondwick-sources.list
fi
apt-get update -q >/dev/null
