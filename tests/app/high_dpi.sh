#!/usr/bin/env bash
# The program at 144 and 192 dpi: the in-process tests of the layout at the screen's DPI (with
# their screenshots), then a settings file written by the real clock at 144 dpi and read back at
# 96 dpi.
#   high_dpi.sh qim_tests.exe QIM.EXE qimdrive.exe
# Runs inside the test run's Wine session (scripts/test.sh), as a ctest entry. The prefix's DPI is
# a registry value that programs read when they start: this entry holds the session's lock like
# every Windows test, so no other test starts while the value differs, and it puts the value back
# however it ends.
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/env.sh"
tests=$1 exe=$2 drive=$3

fail() { printf 'high dpi test: %s\n' "$*" >&2; exit 1; }

key='HKCU\Control Panel\Desktop'
reg() { "$QIM_WINE" reg "$@" </dev/null 2>/dev/null | tr -d '\r'; }
saved=$(reg query "$key" /v LogPixels | awk '$1 == "LogPixels" { print $3 }' || true)
set_dpi() { reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null; }
work=$(mktemp -d)
clock=
restore() {
    [[ -z $clock ]] || kill "$clock" 2>/dev/null || true
    if [[ -n $saved ]]; then
        set_dpi $((saved))
    else
        reg delete "$key" /v LogPixels /f >/dev/null || true
    fi
    rm -rf "$work"
}
trap restore EXIT

for dpi in 144 192; do
    set_dpi "$dpi"
    (cd "$(dirname "$tests")" &&
        QIM_TEST_DPI=$dpi "$QIM_WINE" "$tests" --gtest_filter='HighDpi*' </dev/null 9>&-) ||
        fail "the in-process tests failed at $dpi dpi"
done

# The real clock: the window's place and size, and the lines' places, are kept in 96-dpi pixels.
cp "$exe" "$work/QIM.EXE"
printf '[Window]\r\nLeft=40\r\nTop=30\r\nWidth=200\r\nHeight=150\r\n[Clock]\r\nLeft=20\r\nTop=12\r\n' \
    >"$work/QIM.INI"
cp "$work/QIM.INI" "$work/given.INI"
run_clock() { # DPI EXPECTED-RECT: starts the clock, checks its window, closes it
    set_dpi "$1"
    (cd "$work" && exec "$QIM_WINE" QIM.EXE >"$work/clock.log" 2>&1 </dev/null 9>&-) &
    clock=$!
    "$QIM_WINE" "$drive" wait >/dev/null || fail "no clock window at $1 dpi"
    local rect
    rect=$("$QIM_WINE" "$drive" info | tr -d '\r' | sed -n 's/^rect=//p')
    [[ $rect == "$2" ]] || fail "at $1 dpi the window is at $rect, expected $2"
    "$QIM_WINE" "$drive" close >/dev/null || fail "the clock did not close at $1 dpi"
    wait "$clock" || true
    clock=
}
value() { tr -d '\r' <"$work/QIM.INI" | awk -F= -v s="[$1]" -v k="$2" \
    '/^\[/ { in_s = ($0 == s) } in_s && $1 == k { print $2 }'; }
check_values() {
    local section_key expected
    for section_key in Window/Left:40 Window/Top:30 Window/Width:200 Window/Height:150 \
        Clock/Left:20 Clock/Top:12 Clock/FS:14; do
        expected=${section_key#*:}
        section_key=${section_key%:*}
        [[ $(value "${section_key%/*}" "${section_key#*/}") == "$expected" ]] ||
            fail "$1: $section_key is $(value "${section_key%/*}" "${section_key#*/}"), expected $expected"
    done
}
run_clock 144 "60 45 360 270"
check_values "written at 144 dpi"
run_clock 96 "40 30 240 180"
check_values "written again at 96 dpi"

# Dragged at 144 dpi with the real pointer, one pixel at a time: the window reaches every pixel
# and stays under a still pointer.
set_dpi 144
(cd "$work" && exec "$QIM_WINE" QIM.EXE >"$work/clock.log" 2>&1 </dev/null 9>&-) &
clock=$!
"$QIM_WINE" "$drive" wait >/dev/null || fail "no clock window for the drag at 144 dpi"
"$QIM_WINE" "$drive" drag 16 | tr -d '\r' >"$work/drag.log" ||
    fail "the clock did not follow the pointer at 144 dpi: $(cat "$work/drag.log")"
"$QIM_WINE" "$drive" close >/dev/null || fail "the clock did not close after the drag"
wait "$clock" || true
clock=
echo "high dpi test: the layout at 144 and 192 dpi, one settings file at 144 and 96 dpi, a drag at 144 dpi"
