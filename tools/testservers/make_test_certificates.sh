#!/usr/bin/env bash
# Makes the self-signed certificates of the tests' loopback servers into the given folder:
# "localhost" (the name the clients connect to), "elsewhere.invalid" (a server whose certificate
# names another host) and "untrusted" (one more for "localhost" that nobody trusts). Each is its own
# root; the tests add the first two to the Wine prefix's trusted roots.
set -euo pipefail
folder="$1"
mkdir -p "$folder"
make() {
    local file="$1" name="$2"
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -sha256 \
        -subj "/CN=$name" -addext "subjectAltName=DNS:$name" -addext "extendedKeyUsage=serverAuth" \
        -keyout "$folder/$file.key" -out "$folder/$file.pem" >/dev/null 2>&1
}
make localhost localhost
make elsewhere.invalid elsewhere.invalid
make untrusted localhost
