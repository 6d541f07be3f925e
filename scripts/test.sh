#!/usr/bin/env bash
# Installs what is missing, builds both configurations and runs every test: the portable logic
# natively (ASan and UBSan), then everything under Wine in one session. Arguments go to both
# ctest runs (e.g. -R Environment).
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
# shellcheck source=scripts/wine-session.sh
source "$QIM_ROOT/scripts/wine-session.sh"
# shellcheck source=scripts/cups-session.sh
source "$QIM_ROOT/scripts/cups-session.sh"
cd "$QIM_ROOT"

"$QIM_ROOT/scripts/setup.sh"
# The locale exists from here on.
qim_use_locale
"$QIM_ROOT/scripts/build.sh" windows native
# The release package, so that its test (package.*) runs what a user would unpack.
"$QIM_ROOT/scripts/package.sh"

ctest_args=("$@")
# A full run that finds no test means discovery broke, not that all is well.
[[ ${#ctest_args[@]} -gt 0 ]] || ctest_args=(--no-tests=error)

shopt -s nullglob
native_sources=(tests/*/logic/*.cpp)
shopt -u nullglob
if [[ ${#native_sources[@]} -gt 0 ]]; then
    echo "test: native"
    timeout --kill-after=30s 30m ctest --preset native "${ctest_args[@]}"
else
    echo "test: no portable logic tests (tests/*/logic/*.cpp) yet; native ctest skipped"
fi

echo "test: windows (Wine session on WINEPREFIX=$WINEPREFIX)"
# The printer first: Wine processes see only the queues that exist when they start.
trap qim_cups_stop EXIT
qim_cups_start
qim_session_start --keeper
# The session's trap replaced ours; the Wine processes go before the printer daemon.
trap 'qim_session_stop; qim_cups_stop' EXIT
echo "test: display $DISPLAY"
# wine-exec retries a Wine process that failed to start at all, and only that; each retry is
# announced in the test's output and listed here after the run.
export QIM_WINE_RETRY_LOG=$QIM_LOG_DIR/wine-retries.log
: >"$QIM_WINE_RETRY_LOG"
status=0
timeout --kill-after=30s 60m ctest --preset windows -LE desktop "${ctest_args[@]}" || status=$?

# The same program on an English system (code page 1252), where the system's ANSI code page can
# hold no Japanese: a chosen set that covers the menus, both dialogs, fonts, the settings file and
# pictures, in a session of its own. Tests that describe the Japanese system itself are left out.
english_set='^(Environment\.CodePageIsTheRunsOwn|Environment\.TopLevel|TextConversion|'
english_set+='PathParts|IniFiles|ForeignFolder|ReadableTest|ClockWindowTest|ClockTray|OptionTest|'
english_set+='AboutTest|FontCatalogue|FontEnumProc|FontNameComboBox|SettingsTest|PictureTest|'
english_set+='LineText|TimeZone|ClickThrough|AlarmTest|AlarmSound|'
english_set+='e2e\.ForeignFolder|e2e\.SettingsFile\.(FirstClose|SavedState|AFailedWriteShows))'
# The system's own formats and font sets differ there by design: the time in its 12-hour format,
# a Japanese face enumerated first in its Western character set.
english_skip='^(ClockWindowTest\.TickShowsLocalTime|FontCatalogueTest\.SortedByTheLocale)'
if [[ $status -eq 0 ]] &&
    ! ctest --preset windows -N -LE desktop -R "$english_set" -E "$english_skip" "$@" |
    grep -q '^Total Tests: 0$'; then
    qim_session_stop
    export QIM_TEST_CODEPAGE=1252
    qim_use_locale
    echo "test: windows on an English system (LANG=$LANG, code page 1252)"
    qim_session_start --keeper
    trap 'qim_session_stop; qim_cups_stop' EXIT
    timeout --kill-after=30s 30m ctest --preset windows -LE desktop -R "$english_set" \
        -E "$english_skip" "$@" || status=$?
    unset QIM_TEST_CODEPAGE
    qim_use_locale
fi

# The desktop tests: a session of their own on a private display with icewm (a taskbar and a
# tray) and the prefix with Wine's managed windows. Skipped when the filter leaves none.
if [[ $status -eq 0 ]] &&
    ! ctest --preset windows -N -L desktop "$@" | grep -q '^Total Tests: 0$'; then
    qim_session_stop
    export QIM_WINEPREFIX=$QIM_DESKTOP_PREFIX WINEPREFIX=$QIM_DESKTOP_PREFIX
    echo "test: windows desktop (icewm, WINEPREFIX=$WINEPREFIX)"
    qim_session_start --desktop --keeper
    trap 'qim_session_stop; qim_cups_stop' EXIT
    echo "test: display $DISPLAY"
    timeout --kill-after=30s 20m ctest --preset windows -L desktop "$@" || status=$?
fi
if [[ -s $QIM_WINE_RETRY_LOG ]]; then
    echo "test: $(wc -l <"$QIM_WINE_RETRY_LOG") Wine start failure(s) retried:"
    sed 's/^/test:   /' "$QIM_WINE_RETRY_LOG"
fi
exit "$status"
