#!/usr/bin/env bash
# The place the user chose survives a real change of the display's resolution:
#   display_change.sh QIM.EXE QIMDRIVE.EXE
# The clock runs in a Wine virtual desktop of 1024 x 768, whose size ChangeDisplaySettingsExW
# changes as a monitor's resolution would (Xvfb's own screen cannot change size). Chosen at x=900,
# the clock is pushed onto the screen made 800 wide and goes back to 900 when it is 1024 again;
# closed at 800, the file keeps 900; started at 800 it shows on the screen, and started at 1024 it
# is at 900 again. Runs inside the test run's Wine session (scripts/test.sh), as a ctest entry.
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/env.sh"
exe=$1
drive=$2

fail() { printf 'display-change test: %s\n' "$*" >&2; exit 1; }

work=$(mktemp -d)
desktop=qimdisplay$$
desk=
cleanup() {
    [[ -n $desk ]] && kill "$desk" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

cp "$exe" "$work/QIM.EXE"
printf '[Window]\r\nLeft=900\r\nTop=300\r\n' >"$work/QIM.INI"

# The desktop first, with its output elsewhere: the process that makes it hands its output to the
# desktop, which lives on. The driver joins it by name.
"$QIM_WINE" explorer "/desktop=$desktop,1024x768" >"$work/desktop.log" 2>&1 </dev/null 9>&- &
desk=$!
drive() { timeout 60 "$QIM_WINE" "$drive" --desktop "$desktop" "$@"; }
until drive display 1024 768 2>/dev/null; do
    kill -0 "$desk" 2>/dev/null || fail "the virtual desktop did not start"
    sleep 0.5
done

start_clock() {
    (cd "$work" && exec "$QIM_WINE" explorer "/desktop=$desktop,1024x768" QIM.EXE \
        >>"$work/clock.log" 2>&1 </dev/null 9>&-) &
    drive wait 30000 >/dev/null || fail "the clock did not show"
}
left() { drive info | sed -n 's/^rect=\([-0-9]*\) .*/\1/p'; }
right() { drive info | sed -n 's/^rect=[-0-9]* [-0-9]* \([-0-9]*\) .*/\1/p'; }
# Waits up to 5 s for the condition on the clock's place.
settles() {
    local i
    for ((i = 0; i < 25; i++)); do
        eval "$1" && return 0
        sleep 0.2
    done
    return 1
}
close_clock() {
    drive close 10000 >/dev/null || fail "the clock did not close"
}
saved() { tr -d '\r' <"$work/QIM.INI" | sed -n "s/^$1=//p" | head -1; }

start_clock
[[ $(left) == 900 ]] || fail "the clock started at x=$(left), not 900"
drive display 800 600 || fail "the desktop could not be made 800 x 600"
settles '(($(right) <= 800 && $(left) >= 0))' || fail "at 800 wide the clock is at x=$(left) to $(right)"
echo "display-change test: at 800 wide the clock shows at x=$(left)"
drive display 1024 768 || fail "the desktop could not be made 1024 x 768 again"
settles '[[ $(left) == 900 ]]' || fail "at 1024 wide again the clock stayed at x=$(left), not 900"
echo "display-change test: at 1024 wide again the clock is back at x=900"
drive display 800 600 || fail "the desktop could not be made 800 x 600 again"
settles '(($(right) <= 800))' || fail "at 800 wide again the clock is at x=$(left)"
close_clock
[[ $(saved Left) == 900 && $(saved Top) == 300 ]] ||
    fail "closed while pushed, the file holds $(saved Left),$(saved Top), not 900,300"
echo "display-change test: closed at 800 wide, the file holds 900,300"

start_clock
(($(right) <= 800 && $(left) >= 0)) || fail "started at 800 wide, the clock is at x=$(left) to $(right)"
close_clock
[[ $(saved Left) == 900 ]] || fail "started and closed at 800 wide, the file holds $(saved Left)"
drive display 1024 768 || fail "the desktop could not be made 1024 x 768 for the last start"
start_clock
[[ $(left) == 900 ]] || fail "started at 1024 wide, the clock is at x=$(left), not 900"
close_clock
echo "display-change test: started at 800 wide it shows on the screen, at 1024 wide at x=900"
