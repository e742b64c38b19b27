# Shared steps of the library builds: Debian source fetching, the mingw toolchain and the stamps
# that let a second run skip a library whose Debian version and build script are unchanged.
# Sourced, not run.
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

DEPS_PREFIX="$PONDWICK_CACHE/mingw-deps"
DEPS_WORK="$PONDWICK_CACHE/deps-work"
DEPS_HOST=x86_64-w64-mingw32
DEPS_JOBS="$(nproc)"
export DEPS_PREFIX DEPS_WORK DEPS_HOST DEPS_JOBS

# The version apt-get source would fetch of a Debian source package.
deps_debian_version() {
    apt-get source --only-source --print-uris "$1" 2>/dev/null |
        sed -nE "s/^'[^']*' ${1}_([^ ]*)\.dsc .*/\1/p" | head -n1
}

# The key of a build: source package, its Debian version and the scripts that build it.
deps_key() {
    local pkg=$1 script=$2
    echo "$pkg $(deps_debian_version "$pkg") $(cat "$script" "${BASH_SOURCE[0]}" | sha256sum | cut -c1-16)"
}

deps_stamp_file() { echo "$DEPS_PREFIX/stamps/$1"; }

# True when library $1 is already installed by the same key.
deps_is_current() {
    local stamp
    stamp=$(deps_stamp_file "$1")
    [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$2" ]
}

deps_write_stamp() {
    mkdir -p "$DEPS_PREFIX/stamps"
    echo "$2" >"$(deps_stamp_file "$1")"
}

# Fetches and unpacks Debian's source package $1 (patches applied) into a fresh work folder and
# prints the path of its source tree.
deps_fetch() {
    local pkg=$1 dir="$DEPS_WORK/$1"
    rm -rf "$dir"
    mkdir -p "$dir"
    say "Fetching Debian source package $pkg" >&2
    (cd "$dir" && apt-get source -q --only-source "$pkg" >fetch.log 2>&1) ||
        { cat "$dir/fetch.log" >&2; return 1; }
    find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n1
}

# Configures, builds and installs a CMake project for mingw into the prefix, with Ninja on all cores.
deps_cmake_install() {
    local src=$1
    shift
    deps_logged "$src/configure.log" cmake -S "$src" -B "$src/build-mingw" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$PONDWICK_ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS_PREFIX" \
        -DBUILD_SHARED_LIBS=OFF "$@"
    deps_logged "$src/build.log" cmake --build "$src/build-mingw" -j "$DEPS_JOBS"
    deps_logged "$src/install.log" cmake --install "$src/build-mingw"
}

# Runs a command with its output (third-party warnings) kept in a log, shown only when it fails:
# deps_logged <log> <command...>
deps_logged() {
    local log=$1
    shift
    "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "Failed; the whole log is $log" >&2; return 1; }
}

# Runs one library's build unless the same key is already installed: deps_build <name> <package>
# <script> <build function>.
deps_build() {
    local name=$1 pkg=$2 script=$3 build=$4 key src start=$SECONDS
    "$PONDWICK_ROOT/tools/deps/sources.sh"
    key=$(deps_key "$pkg" "$script")
    if deps_is_current "$name" "$key"; then
        return
    fi
    src=$(deps_fetch "$pkg")
    mkdir -p "$DEPS_PREFIX/include" "$DEPS_PREFIX/lib"
    say "Building $name ($key) for mingw"
    "$build" "$src"
    deps_write_stamp "$name" "$key"
    say "Built $name in $((SECONDS - start)) s"
}

# Compiles sources on all cores and packs them into one static library in the prefix:
# deps_archive <archive> <compiler> <flags (one word list)> <sources...>
deps_archive() {
    local archive="$DEPS_PREFIX/lib/$1" compiler=$2 flags=$3 log="$(dirname "$4")/compile.log"
    shift 3
    # shellcheck disable=SC2086
    printf '%s\n' "$@" | deps_logged "$log" \
        xargs -d '\n' -P "$DEPS_JOBS" -I{} "$compiler" $flags -c {} -o {}.o
    rm -f "$archive"
    "$DEPS_HOST-ar" rcs "$archive" "${@/%/.o}"
}
