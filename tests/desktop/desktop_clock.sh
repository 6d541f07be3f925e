#!/usr/bin/env bash
# The real QIM.EXE on a desktop with a window manager, a taskbar and a system tray (icewm), seen
# from the X side as a user sees it, and driven with real clicks on its tray icon.
#   desktop_clock.sh CASE QIM.EXE qimdrive.exe
# CASE: taskbar   no taskbar button from start-up on, nor after a hide and show
#       hideshow  hiding and showing twice from the tray icon keeps the window's place and size
#       tray      the icon docks in the desktop's tray and a right click there opens the menu
#       keycolour the Internet Time line's text colour changed with the keyboard alone
#       covered   another program's full-screen window covers the clock on top; when it closes,
#                 the clock is on top again and shows the time of that moment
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
cover=
cleanup() {
    [[ -n $cover ]] && kill "$cover" 2>/dev/null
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
task_pane=$(xwininfo -root -tree | awk '/"TaskPane"/ {print $1; exit}')
[[ -n $task_pane ]] || fail "icewm's task pane is missing"
taskbar_buttons() {
    xwininfo -children -id "$task_pane" |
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
# The icon docks a moment after the clock's window shows, and a walk of the window tree fails
# when a window it reaches goes meanwhile (a clock hidden or shown): read until it succeeds.
tray_icon_xy=
read_tray_icon_centre() { tray_icon_xy=$(tray_icon_centre); }
tray_icon_click() { # tray_icon_click XDOTOOL-CLICK-ARGUMENTS...
    wait_until 10 read_tray_icon_centre || fail "no tray icon in the desktop's tray"
    # shellcheck disable=SC2086 # "x y"
    xdotool mousemove $tray_icon_xy click "$@"
}
double_click_tray_icon() { tray_icon_click --repeat 2 --delay 60 1; }

window_rect() { drive info 2>/dev/null | sed -n 's/^rect=//p'; }
clock_hidden() { [[ -z $(window_rect) ]]; }
clock_shown() { [[ -n $(window_rect) ]]; }
clock_at() { [[ $(window_rect) == "$1" ]]; }

# A settings file that puts the window off the corner, where a window manager does not put it.
cp "$exe" "$work/QIM.EXE"
printf '[Window]\r\nTop=150\r\nLeft=200\r\nHeight=122\r\nWidth=162\r\nStayOn=1\r\n' \
    >"$work/QIM.INI"
expected_rect="200 150 362 272"
start_clock() {
    (cd "$work" && exec "$QIM_WINE" QIM.EXE >"$work/qim.log" 2>&1 </dev/null) &
    qim_pid=$!
    drive wait 20000 >/dev/null || fail "no clock window within 20 s"
    wait_until 10 tray_icon_docked || fail "the icon did not dock in the desktop's tray"
}
close_clock() {
    drive close 10000 >/dev/null || fail "the clock did not close"
    local status=0
    wait "$qim_pid" || status=$?
    qim_pid=
    [[ $status -eq 0 ]] || fail "QIM.EXE exited with $status"
}
start_clock

# A visible X window whose title is exactly the given one.
x_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
x_window_gone() { [[ -z $(x_window "$1") ]]; }
# The full view of the colour dialog is wider than it is tall.
colour_dialog_full() {
    local width height
    eval "$(xdotool getwindowgeometry --shell "$(x_window 色)" | grep -E '^(WIDTH|HEIGHT)=' |
        tr 'A-Z' 'a-z')"
    ((width > height))
}
x_focused() { [[ -n $(x_window "$1") && $(xdotool getwindowfocus) == "$(x_window "$1")" ]]; }

# The keyboard alone from the first focus on: under icewm a click lands some pixels away.
keycolour_case() {
    # What closing writes without a change, to compare with what the keys change.
    close_clock
    cp "$work/QIM.INI" "$work/before.ini"
    start_clock
    # The activation request alone does not always move icewm's X focus: it is set as well.
    focus_clock() {
        xdotool windowactivate "$(x_window QIM)" 2>/dev/null
        xdotool windowfocus "$(x_window QIM)" 2>/dev/null
        x_focused QIM
    }
    wait_until 10 focus_clock || fail "the clock window did not take the focus"
    xdotool key shift+F10
    drive menu 10000 >/dev/null || fail "Shift+F10 opened no menu"
    xdotool key o
    wait_until 10 x_focused 表示設定 || fail "\"O\" in the menu opened no options dialog"
    # From the time line's face list through its size, three colours, format and zone, the
    # Internet Time line's face list, size and highlight colour to its text colour, which Enter
    # presses.
    xdotool key --delay 50 Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Return
    wait_until 10 x_focused 色 || fail "the keys opened no colour dialog"
    # The colour dialog's full view, then red, green and blue typed into its boxes; Enter is
    # its OK.
    xdotool key alt+d
    wait_until 10 colour_dialog_full || fail "Alt+D did not open the colour dialog's full view"
    xdotool key --delay 50 alt+r ctrl+a 1 2 alt+g ctrl+a 3 4 Tab ctrl+a 5 6 Return
    wait_until 10 x_window_gone 色 || fail "Enter did not close the colour dialog"
    # Wine hands the activation back to the dialog, but icewm at times leaves the X focus on its
    # own placeholder window then; a user would bring the dialog forward, the test gives it the
    # X focus (no click) and goes on with keys.
    focus_options() {
        x_focused 表示設定 || xdotool windowfocus "$(x_window 表示設定)" 2>/dev/null
        x_focused 表示設定
    }
    wait_until 10 focus_options || fail "the options dialog did not get the focus back"
    # Past the shadow colour and the decimals to "OK".
    xdotool key --delay 50 Tab Tab Tab Return
    wait_until 10 x_window_gone 表示設定 || fail "Enter on \"OK\" did not close the dialog"
    close_clock
    # RGB(12, 34, 56) as the settings file holds a colour; every other entry as before.
    awk '/^\[/ {line = /^\[IT\]/} line && /^FC=/ {$0 = "FC=3678732\r"} 1' \
        "$work/before.ini" >"$work/expected.ini"
    cmp -s "$work/before.ini" "$work/expected.ini" && fail "no other Internet Time text colour in the settings before"
    diff "$work/expected.ini" "$work/QIM.INI" >&2 ||
        fail "the settings are not the ones before with the Internet Time text colour changed"
    start_clock
}

# The clock on top under another program's full-screen window (`qimdrive cover`, magenta): icewm
# draws the cover over the clock (it stacks full-screen windows above all), the clock steps down in
# the platform's z-order and stays under it, also when it was not the active program, and once the
# cover closes it is on top again, its time line right from the first frame (tests/e2e/watch: the
# screen watched every 2 ms).
covered_case() {
    local watch=$work/screen_watch here clock_window start left watcher
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../e2e/watch" && pwd)
    cc -O2 -o "$watch" "$here/screen_watch.c" -lX11 || fail "cannot build the screen watcher"
    clock_window=$(x_window QIM)
    # A pixel of the clock's picture below its lines.
    pixel() { import -window root -crop 1x1+280+255 -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}'; }
    covered() { [[ $(pixel) == "#FF00FF" ]]; }
    uncovered() { [[ -n $(pixel) ]] && ! covered; }
    topmost() { [[ $(drive info | sed -n 's/^topmost=//p') == "$1" ]]; }
    # What the window manager is asked: keep the clock above other windows.
    kept_above() { xprop -id "$clock_window" _NET_WM_STATE | grep -q '_NET_WM_STATE_ABOVE'; }
    { topmost 1 && kept_above; } || fail "the clock is not on top at start"
    uncovered || fail "the clock's place shows $(pixel) before anything covers it"

    # Covered for 15 s from early in a second ending in 8: the cover closes early in a second
    # ending in 3 or 4, and the seconds that follow keep the tens.
    until python3 -c 'import sys, time; t = time.time(); sys.exit(0 if int(t) % 10 == 8 and t % 1 < 0.1 else 1)'; do
        sleep 0.02
    done
    start=$(date +%s.%N)
    "$QIM_WINE" "$driver" cover 15000 >/dev/null 2>&1 </dev/null &
    cover=$!
    wait_until 5 covered ||
        fail "the full-screen window is not drawn where the clock is (it shows $(pixel))"
    wait_until 5 topmost 0 || fail "the clock stayed on top of the full-screen window"
    holds 3 covered || fail "the clock came out over the full-screen window"
    # The time line watched from 3 s before the cover closes until 3 s after the clock is back.
    left=$(python3 -c "import time; print(round($start + 12 - time.time(), 2))")
    [[ $left != -* ]] || fail "the checks of the covered clock took too long"
    sleep "$left"
    mkdir "$work/frames"
    SCREEN_WATCH_FRAMES=$work/frames "$watch" 9 200 162 162 25 >"$work/changes" &
    watcher=$!
    wait "$cover" || fail "the full-screen window did not close"
    cover=
    wait_until 5 topmost 1 ||
        fail "the clock is not on top again after the full-screen window closed"
    kept_above || fail "the window manager is no longer asked to keep the clock above"
    uncovered || fail "the clock's place shows $(pixel) after the full-screen window closed"
    wait "$watcher" || fail "the screen watcher failed"
    python3 "$here/shown.py" "$work/changes" "$work/frames" ||
        fail "the clock's time line was not right from its first frame after the cover closed"
}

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
    tray_icon_click 3
    drive menu 10000 >"$work/menu.txt" || fail "a right click on the tray icon opened no menu"
    read -r width height < <(sed -n 's/^size=//p' "$work/menu.txt")
    # Five items and a separator: far more than an empty or one-line menu.
    ((width > 50 && height > 90)) || fail "the tray menu is only $width x $height"
    # Dismissed as a user does: a click on the empty desktop.
    xdotool mousemove 700 400 click 1
    menu_closed() { ! drive menu 0 >/dev/null 2>&1; }
    wait_until 10 menu_closed || fail "the menu did not close"
    ;;
keycolour)
    keycolour_case
    ;;
covered)
    covered_case
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
close_clock
echo "desktop test: $case_name passed"
