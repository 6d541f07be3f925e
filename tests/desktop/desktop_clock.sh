#!/usr/bin/env bash
# The real QIM.EXE on a desktop with a window manager, a taskbar and a system tray (icewm), seen
# from the X side as a user sees it, and driven with real clicks on its tray icon.
#   desktop_clock.sh CASE QIM.EXE qimdrive.exe
# CASE: taskbar   no taskbar button from start-up on, nor after a hide and show
#       hideshow  hiding and showing twice from the tray icon keeps the window's place and size
#       tray      the icon docks in the desktop's tray and a right click there opens the menu
# Runs as a ctest entry inside the desktop session of scripts/test.sh (labelled "desktop").
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/env.sh"
case_name=$1 exe=$2 driver=$3

fail() { printf 'desktop test: %s\n' "$*" >&2; exit 1; }
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    fail "no window manager on DISPLAY=${DISPLAY:-}; scripts/test.sh runs these tests on icewm"

work=$(mktemp -d)
qim_pid=
cleanup() {
    if [[ -n $qim_pid ]] && kill -0 "$qim_pid" 2>/dev/null; then
        drive close 5000 >/dev/null 2>&1 || kill "$qim_pid" 2>/dev/null || true
        wait "$qim_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Wine's console output ends its lines with CR LF.
drive() { timeout 30 "$QIM_WINE" "$driver" "$@" </dev/null | tr -d '\r'; }

# Polls a command for up to the given seconds.
wait_until() { # wait_until SECONDS COMMAND...
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

holds() { # holds SECONDS COMMAND...: true if the command succeeds every time for that long
    local deadline=$((SECONDS + $1))
    shift
    while ((SECONDS < deadline)); do
        "$@" || return 1
        sleep 0.1
    done
}

# icewm's task pane holds one child window per taskbar button.
taskbar_buttons() {
    local pane
    pane=$(xwininfo -root -tree | awk '/"TaskPane"/ {print $1; exit}')
    [[ -n $pane ]] || fail "icewm's task pane is missing"
    xwininfo -children -id "$pane" |
        awk '/ child(ren)?:$/ {count = $1} END {print count + 0}'
}
no_taskbar_button() { [[ $(taskbar_buttons) == 0 ]]; }
# No button during the given seconds.
never_a_taskbar_button() { # never_a_taskbar_button SECONDS WHEN
    local deadline=$((SECONDS + $1))
    while ((SECONDS < deadline)); do
        if ! no_taskbar_button; then
            import -window root "${TMPDIR:-/tmp}/qim-desktop-taskbar.png" 2>/dev/null || true
            fail "a taskbar button is shown $2 (screen: ${TMPDIR:-/tmp}/qim-desktop-taskbar.png)"
        fi
        sleep 0.2
    done
}

# The tray icon: the window that icewm's tray embeds, as "x y" of its centre.
tray_icon_centre() {
    local tray embedded
    tray=$(xwininfo -root -tree | awk '/"SystemTray"/ {print $1; exit}')
    [[ -n $tray ]] || return 1
    embedded=$(xwininfo -tree -id "$tray" | awk '/"YXTrayEmbedder"/ {print $1; exit}')
    [[ -n $embedded ]] || return 1
    xwininfo -id "$embedded" | awk '
        /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /Width:/ {w = $NF} /Height:/ {h = $NF}
        END { if (w > 0) print int(x + w / 2), int(y + h / 2); else exit 1 }'
}
tray_icon_docked() { tray_icon_centre >/dev/null; }

double_click_tray_icon() {
    local x y
    read -r x y < <(tray_icon_centre) || fail "no tray icon in the desktop's tray"
    xdotool mousemove "$x" "$y" click --repeat 2 --delay 60 1
}

window_rect() { drive info 2>/dev/null | sed -n 's/^rect=//p'; }
clock_hidden() { [[ -z $(window_rect) ]]; }
clock_shown() { [[ -n $(window_rect) ]]; }
clock_at() { [[ $(window_rect) == "$1" ]]; }

# A settings file that puts the window off the corner, where a window manager does not put it.
cp "$exe" "$work/QIM.EXE"
printf '[Window]\r\nTop=150\r\nLeft=200\r\nHeight=122\r\nWidth=162\r\nStayOn=1\r\n' \
    >"$work/QIM.INI"
expected_rect="200 150 362 272"
(cd "$work" && exec "$QIM_WINE" QIM.EXE >"$work/qim.log" 2>&1 </dev/null) &
qim_pid=$!
drive wait 20000 >/dev/null || fail "no clock window within 20 s"
wait_until 10 tray_icon_docked || fail "the icon did not dock in the desktop's tray"

case $case_name in
taskbar)
    never_a_taskbar_button 3 "from start-up"
    double_click_tray_icon
    wait_until 10 clock_hidden || fail "a double click on the tray icon did not hide the clock"
    double_click_tray_icon
    wait_until 10 clock_at "$expected_rect" || fail "the clock did not come back"
    never_a_taskbar_button 2 "after a hide and show"
    ;;
hideshow)
    wait_until 10 clock_at "$expected_rect" ||
        fail "the clock starts at $(window_rect), not at $expected_rect"
    for round in 1 2; do
        double_click_tray_icon
        wait_until 10 clock_hidden || fail "round $round: a double click did not hide the clock"
        double_click_tray_icon
        wait_until 10 clock_shown ||
            fail "round $round: a double click did not show the clock"
        # The window manager may move the window after mapping it: it must end at its place and
        # stay there.
        wait_until 10 clock_at "$expected_rect" ||
            fail "round $round: shown again at $(window_rect), not at $expected_rect"
        holds 2 clock_at "$expected_rect" ||
            fail "round $round: moved on to $(window_rect) from $expected_rect"
    done
    ;;
tray)
    read -r x y < <(tray_icon_centre)
    xdotool mousemove "$x" "$y" click 3
    drive menu 10000 >"$work/menu.txt" || fail "a right click on the tray icon opened no menu"
    read -r width height < <(sed -n 's/^size=//p' "$work/menu.txt")
    # Five items and a separator: far more than an empty or one-line menu.
    ((width > 50 && height > 90)) || fail "the tray menu is only $width x $height"
    # Dismissed as a user does: a click on the empty desktop.
    xdotool mousemove 700 400 click 1
    menu_closed() { ! drive menu 0 >/dev/null 2>&1; }
    wait_until 10 menu_closed || fail "the menu did not close"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
drive close 10000 >/dev/null || fail "the clock did not close"
status=0
wait "$qim_pid" || status=$?
qim_pid=
[[ $status -eq 0 ]] || fail "QIM.EXE exited with $status"
echo "desktop test: $case_name passed"
