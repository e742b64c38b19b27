#!/usr/bin/env bash
# Makes the self-signed certificates of the tests' loopback HTTPS servers into the given folder:
# "localhost" (the name the clients connect to) and "elsewhere.invalid" (a server whose certificate
# names another host). Each is its own root, which a test adds to the Wine prefix's trusted roots.
set -euo pipefail
folder="$1"
mkdir -p "$folder"
for name in localhost elsewhere.invalid; do
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -sha256 \
        -subj "/CN=$name" -addext "subjectAltName=DNS:$name" \
        -keyout "$folder/$name.key" -out "$folder/$name.pem" >/dev/null 2>&1
done
