# Sourced by the other scripts and by wine-exec: one place for paths and the Wine environment.
# shellcheck shell=bash

QIM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export QIM_ROOT

# Caches live outside the work tree so that fresh clones on the same machine reuse them.
export QIM_CACHE=${QIM_CACHE:-/var/cache/qim}
export QIM_LOCALE_DIR=$QIM_CACHE/locale
export QIM_LOCALE_EN_DIR=$QIM_CACHE/locale-en
export QIM_MINGW_PREFIX=$QIM_CACHE/mingw
export QIM_LOG_DIR=$QIM_CACHE/logs

export QIM_BUILD_WINDOWS=$QIM_ROOT/build/windows
export QIM_BUILD_NATIVE=$QIM_ROOT/build/native
export QIM_BIN=$QIM_BUILD_WINDOWS/bin
export QIM_RUN_DIR=$QIM_ROOT/build/run

# Debian's wine64 package has no /usr/bin/wine; use the 64-bit loader and server directly.
# (/usr/lib/wine/wineserver is a wrapper that forces -p0, which defeats a persistent server.)
export QIM_WINE=/usr/lib/wine/wine64
export QIM_WINESERVER=/usr/lib/wine/wineserver64
export WINESERVER=$QIM_WINESERVER
export WINELOADER=$QIM_WINE

# Tests and the interactive clock use separate prefixes, hence separate servers: a clock left
# running must not answer the single-instance check of an end-to-end test.
export QIM_TEST_PREFIX=$QIM_CACHE/wine-test
export QIM_RUN_PREFIX=$QIM_CACHE/wine-run
# The desktop tests (a window manager with a taskbar and a tray) use managed windows.
export QIM_DESKTOP_PREFIX=$QIM_CACHE/wine-desktop
export WINEPREFIX=${QIM_WINEPREFIX:-$QIM_TEST_PREFIX}
export WINEARCH=win64
export WINEDEBUG=-all

# Code page 932 needs the locale to exist; it is generated privately (no change under /etc).
# The LC_* variables would override LANG, so drop them. Exported only once the locale exists
# (setup.sh makes it and calls this again): before that every new shell would warn that it
# cannot set it.
unset LC_ALL LC_CTYPE LC_MESSAGES LC_COLLATE LC_NUMERIC LC_TIME LC_MONETARY
# The English pass of the tests sets QIM_TEST_CODEPAGE=1252: an English system, whose locale is
# generated the same way; wine-exec sources this file again for each test and keeps to it.
qim_use_locale() {
    local dir=$QIM_LOCALE_DIR name=ja_JP.UTF-8
    if [[ ${QIM_TEST_CODEPAGE:-} == 1252 ]]; then
        dir=$QIM_LOCALE_EN_DIR
        name=en_US.UTF-8
    fi
    [[ -d $dir/$name ]] || return 0
    export LOCPATH=$dir
    export LANG=$name
}
qim_use_locale

export DEBIAN_FRONTEND=noninteractive
export CMAKE_BUILD_PARALLEL_LEVEL=2

# Runs a host tool (apt, cmake, the compilers) with plain messages: the Japanese locale is only
# for Wine, and ld and apt would otherwise answer in Japanese.
qim_host() { env -u LOCPATH LANG=C.UTF-8 "$@"; }
