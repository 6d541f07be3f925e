#!/usr/bin/env bash
# Installs what building and testing need, each piece only when it is missing or its recipe
# changed: Debian packages, the private ja_JP.UTF-8 locale, GoogleTest and libjpeg-turbo built
# for MinGW, and the tests' Wine prefixes. With --run, only what running the clock needs: its
# packages, the locale, libjpeg-turbo and the prefix that scripts/run.sh uses.
# Details go to logs in $QIM_CACHE/logs.
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

RUN_ONLY=
[[ ${1:-} == --run ]] && RUN_ONLY=1

# Building QIM.EXE and running it in a virtual display with a screenshot.
PACKAGES=(
    g++-mingw-w64-x86-64-posix wine64 xvfb x11-utils nasm imagemagick dpkg-dev
    fonts-wine fonts-vlgothic fonts-dejavu-core
    cmake ninja-build python3
    # The ja_JP locale source; installed at the version of the machine's C library.
    locales
)
if [[ -z $RUN_ONLY ]]; then
    PACKAGES+=(
        # The tests: GoogleTest, the native build of the portable logic and the real input.
        xdotool g++ googletest libgtest-dev libgmock-dev libjpeg-dev
        # A real printer for the font catalogue's printer pass.
        cups-daemon cups-client
        # A desktop with a taskbar and a system tray for the end-to-end tests that need one.
        icewm
        # Watching the settings file's folder: the file is replaced, never rewritten in place.
        inotify-tools
        # Watching the screen against the system clock, also a faked one (the tick's timing).
        libx11-dev faketime
    )
fi
STAMPS=$QIM_CACHE/stamps
TOOLCHAIN=$QIM_ROOT/cmake/mingw-w64.cmake

say() { printf 'setup: %s\n' "$*"; }
die() { printf 'setup: %s\n' "$*" >&2; exit 1; }

mkdir -p "$STAMPS" "$QIM_LOG_DIR"
exec 8>"$QIM_CACHE/setup.lock"
flock -w 1800 8 || die "another setup holds $QIM_CACHE/setup.lock"

install_packages() {
    local -A installed=()
    local name status
    while read -r name status; do
        [[ $status == installed ]] && installed[$name]=1
    done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${PACKAGES[@]}" 2>/dev/null ||
        true)
    local missing=() package
    for package in "${PACKAGES[@]}"; do
        [[ -n ${installed[$package]:-} ]] || missing+=("$package")
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0

    say "installing ${missing[*]}"
    local log=$QIM_LOG_DIR/apt.log t0=$SECONDS
    local apt=(qim_host apt-get -y -q
        -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold)
    "${apt[@]}" update >>"$log" 2>&1 || die "apt-get update failed, see $log"
    # locales comes from the C library's source: asked for at the installed libc's version, so
    # that it cannot drag in a new libc.
    local libc requests=() package_request
    libc=$(dpkg-query -W -f='${Version}' libc-bin 2>/dev/null || true)
    for package_request in "${missing[@]}"; do
        if [[ $package_request == locales && -n $libc ]]; then
            requests+=("locales=$libc")
        else
            requests+=("$package_request")
        fi
    done
    # Whatever else is asked for, an upgrade of the C library is refused rather than let happen.
    local plan
    plan=$("${apt[@]}" install -s --no-install-recommends "${requests[@]}" 2>>"$log") ||
        die "apt-get cannot install ${requests[*]} (see $log); for locales, the archive must" \
            "hold the version of the installed libc-bin ($libc): run apt-get update or install" \
            "locales by hand"
    if grep -Eq '^Inst (libc6|libc-bin|locales) \[' <<<"$plan"; then
        die "installing ${requests[*]} would upgrade the C library; not doing that." \
            "Install locales $libc by hand and run again"
    fi
    "${apt[@]}" install --no-install-recommends "${requests[@]}" >>"$log" 2>&1 ||
        die "apt-get install failed, see $log"
    say "packages installed ($((SECONDS - t0)) s)"
}

# A stamp holds the hash of the recipe that made a piece (its function plus the given files and
# words), so editing a recipe rebuilds that piece and nothing else.
recipe_hash() {
    local function=$1
    shift
    { declare -f "$function"; printf '%s\n' "$@"; } | sha256sum | cut -c1-16
}

piece() { # piece NAME FUNCTION [inputs...]
    local name=$1 function=$2
    shift 2
    local stamp=$STAMPS/$name hash
    hash=$(recipe_hash "$function" "$@")
    [[ -f $stamp && $(<"$stamp") == "$hash" ]] && return 0
    say "$name ..."
    local log=$QIM_LOG_DIR/setup-$name.log t0=$SECONDS
    rm -f "$stamp"
    # A subshell keeps the recipe's exports and cds to itself; errexit only works in it while it
    # is not part of a condition, hence the explicit status.
    set +e
    (set -e; "$function") >"$log" 2>&1
    local status=$?
    set -e
    if [[ $status -ne 0 ]]; then
        tail -n 20 "$log" >&2
        die "$name failed, see $log"
    fi
    echo "$hash" >"$stamp"
    say "$name ready ($((SECONDS - t0)) s)"
}

file_hash() { sha256sum "$@" | cut -c1-16; }

# Other builds and sessions on the machine may be reading a cached folder: a rebuilt one is made
# beside it and swapped in.
swap_in() { # swap_in NEW TARGET
    mkdir -p "$(dirname "$2")"
    rm -rf "$2.old"
    [[ ! -e $2 ]] || mv "$2" "$2.old"
    mv "$1" "$2"
    rm -rf "$2.old"
}

# A private locale, generated from the locales package's source into its own folder.
generate_locale() { # generate_locale NAME (ja_JP, en_US) FOLDER
    [[ -f /usr/share/i18n/locales/$1 ]] || {
        echo "no $1 locale source: it comes with the locales package, which is missing"
        return 1
    }
    local new=$2.new
    rm -rf "$new"
    mkdir -p "$new"
    # localedef exits 1 on mere warnings; the check below is what counts.
    qim_host localedef -i "$1" -f UTF-8 "$new/$1.UTF-8" || true
    [[ $(LOCPATH=$new LANG=$1.UTF-8 locale charmap 2>&1) == UTF-8 ]]
    swap_in "$new" "$2"
}

make_locale() { generate_locale ja_JP "$QIM_LOCALE_DIR"; }

# The English locale for the run that checks the program on a system code page other than 932:
# in a folder of its own (the Japanese one stays as it is).
make_locale_en() { generate_locale en_US "$QIM_LOCALE_EN_DIR"; }

mingw_cmake() { # mingw_cmake SOURCE BUILD PREFIX [options...]
    local source=$1 build=$2 prefix=$3
    shift 3
    rm -rf "$build"
    qim_host cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
    qim_host cmake --build "$build"
    DESTDIR=$build/stage qim_host cmake --install "$build"
    swap_in "$build/stage$prefix" "$prefix"
    rm -rf "$build"
}

build_gtest() {
    mingw_cmake /usr/src/googletest "$QIM_CACHE/build/gtest" "$QIM_MINGW_PREFIX/gtest" \
        -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

# Debian's deb-src entry for the machine's own Debian mirror and keyring, in a private sources
# folder: nothing under /etc changes. The mirror is the first that the machine's sources name for
# its suite, in the deb822 .sources files or the classic one-line lists; no other is ever used.
# $QIM_APT_ETC stands for /etc/apt where another configuration is to be read.
debian_source_entry() {
    local etc=${QIM_APT_ETC:-/etc/apt} found file sources=() lists=()
    # Only files that are there: mawk stops at the first it cannot open.
    for file in "$etc"/sources.list.d/*.sources; do [[ -f $file ]] && sources+=("$file"); done
    for file in "$etc/sources.list" "$etc"/sources.list.d/*.list; do
        [[ -f $file ]] && lists+=("$file")
    done
    found=$({
        ((${#sources[@]})) && awk -v suite="$DEBIAN_SUITE" '
            function check() {
                if (types ~ /deb/ && (" " suites " ") ~ (" " suite " ") && uris != "" &&
                    tolower(enabled) != "no") {
                    print uris "|" key; exit
                }
                types = suites = uris = key = enabled = ""
            }
            FNR == 1 { check() }
            /^[[:space:]]*$/ { check(); next }
            /^Types:/     { types = $0 }
            /^Suites:/    { suites = substr($0, 8) }
            /^URIs:/      { uris = $2 }
            /^Signed-By:/ { key = $2 }
            /^Enabled:/   { enabled = $2 }
            END { check() }
        ' "${sources[@]}"
        # "deb [ option=value ... ] URI SUITE COMPONENT..."; an option may hold the keyring.
        ((${#lists[@]})) && awk -v suite="$DEBIAN_SUITE" '
            { sub(/#.*/, "") }
            $1 == "deb" || $1 == "deb-src" {
                key = ""; i = 2
                if ($i ~ /^\[/) {
                    for (; i <= NF; i++) {
                        if (match($i, /signed-by=[^] ]+/))
                            key = substr($i, RSTART + 10, RLENGTH - 10)
                        if ($i ~ /\]$/) { i++; break }
                    }
                }
                if ($(i + 1) == suite && $i !~ /^cdrom:/) { print $i "|" key; exit }
            }
        ' "${lists[@]}"
    } | head -n 1 || true)
    if [[ -z $found ]]; then
        printf '%s\n' "setup: no Debian mirror for $DEBIAN_SUITE is named in $etc/sources.list," \
            "setup: $etc/sources.list.d/*.list or $etc/sources.list.d/*.sources; add the" \
            "setup: machine's Debian mirror for $DEBIAN_SUITE there (the one apt-get install uses)" \
            "setup: and run this again" >&2
        return 1
    fi
    local uri=${found%%|*} key=${found#*|}
    [[ -n $key ]] || key=/usr/share/keyrings/debian-archive-keyring.gpg
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
        "$uri" "$DEBIAN_SUITE" "$key"
}

build_jpeg() {
    local apt_dir=$QIM_CACHE/apt-src source_dir=$QIM_CACHE/src/libjpeg-turbo
    rm -rf "$apt_dir" "$source_dir"
    mkdir -p "$apt_dir/lists/partial" "$source_dir"
    debian_source_entry >"$apt_dir/debian-src.sources"
    cat "$apt_dir/debian-src.sources"
    local apt=(qim_host apt-get
        -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir"
        -o Dir::State::Lists="$apt_dir/lists" -o APT::Sandbox::User=root)
    "${apt[@]}" update
    (cd "$source_dir" && "${apt[@]}" source libjpeg-turbo)
    local unpacked
    unpacked=$(find "$source_dir" -mindepth 1 -maxdepth 1 -type d -name 'libjpeg-turbo-*')
    [[ -n $unpacked ]]
    mingw_cmake "$unpacked" "$QIM_CACHE/build/libjpeg-turbo" "$QIM_MINGW_PREFIX/libjpeg-turbo" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON
}

make_prefix() { # make_prefix PREFIX [managed]
    local prefix=$1 managed=${2:-}
    export WINEPREFIX=$prefix
    # The session lock keeps a running test or clock from losing its prefix under it.
    exec 9>"$prefix.lock"
    flock -w 600 9
    "$QIM_WINESERVER" -k 9>&- || true
    rm -rf "$prefix"
    mkdir -p "$prefix"
    # No display: nothing here needs one, and Wine must not open windows on a developer's screen.
    # The Mono and Gecko installers would ask; nothing here needs them.
    local wine=(env -u DISPLAY WINEDLLOVERRIDES='mscoree,mshtml=' "$QIM_WINE")
    # One server for the whole recipe (each Wine process would otherwise start its own); it exits
    # 5 s after the last client, and -w waits for that, so the registry is on disk afterwards.
    "$QIM_WINESERVER" -p5 9>&-
    "${wine[@]}" wineboot -i 9>&-
    mkdir -p "$prefix/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/"
    # A crash ends the process (exit code 5) instead of waiting on a dialog.
    "${wine[@]}" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f 9>&-
    # There is no window manager, so hiding or destroying a managed window waits 2 s for one to
    # withdraw it. Unmanaged windows behave the same (no frames either way) without the wait.
    # The desktop tests run under a window manager and keep Wine's default, managed windows.
    if [[ $managed != managed ]]; then
        "${wine[@]}" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f 9>&-
    fi
    # Faces the forms ask for; a replacement (unlike a substitute) also makes them enumerate.
    local replacements=(
        'ＭＳ Ｐゴシック=VL PGothic' 'ＭＳ ゴシック=VL Gothic' 'MS PGothic=VL PGothic'
        'MS Gothic=VL Gothic' 'MS UI Gothic=VL PGothic' 'Verdana=DejaVu Sans'
    )
    local entry
    for entry in "${replacements[@]}"; do
        "${wine[@]}" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${entry%%=*}" \
            /t REG_SZ /d "${entry#*=}" /f 9>&-
    done
    "$QIM_WINESERVER" -w 9>&-
    exec 9>&-
}

# Both prefixes share one recipe and have a stamp each.
make_test_prefix() { make_prefix "$QIM_TEST_PREFIX"; }
make_run_prefix() { make_prefix "$QIM_RUN_PREFIX"; }
make_desktop_prefix() { make_prefix "$QIM_DESKTOP_PREFIX" managed; }

t_start=$SECONDS
install_packages
DEBIAN_SUITE=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
piece locale make_locale "$(declare -f swap_in generate_locale)"
qim_use_locale
[[ -n $RUN_ONLY ]] || piece locale-en make_locale_en "$(declare -f swap_in generate_locale)"
piece libjpeg-turbo-mingw build_jpeg "$(file_hash "$TOOLCHAIN")" "$DEBIAN_SUITE" \
    "$(declare -f mingw_cmake swap_in debian_source_entry)"
if [[ -n $RUN_ONLY ]]; then
    piece wine-run-prefix make_run_prefix "$(declare -f make_prefix)" \
        "$(dpkg-query -W -f='${Version}' wine64)"
else
    piece gtest-mingw build_gtest "$(file_hash "$TOOLCHAIN")" \
        "$(dpkg-query -W -f='${Version}' googletest)" "$(declare -f mingw_cmake swap_in)"
    piece wine-test-prefix make_test_prefix "$(declare -f make_prefix)" \
        "$(dpkg-query -W -f='${Version}' wine64)"
    piece wine-desktop-prefix make_desktop_prefix "$(declare -f make_prefix)" \
        "$(dpkg-query -W -f='${Version}' wine64)"
fi
say "ready ($((SECONDS - t_start)) s; caches in $QIM_CACHE)"
