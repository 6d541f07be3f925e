#!/usr/bin/env bash
# The clock wakes only when a line it shows changes, counted from outside in Wine's message trace
# (WINEDEBUG=+msg) of the real QIM.EXE:
#   clock_wakeups.sh QIM.EXE
# With the time line in "H:mm" and the Internet Time line hidden, 61 s bring one or two timer
# messages (each minute), not one a second. With the Internet Time line to the centibeat, 20 s
# hold 23 or 24 centibeats (each 0.864 s), more than the 20 or 21 seconds; a timer that came a
# little early wakes once more for the change it came before.
# Runs inside the test run's Wine session (scripts/test.sh), as a ctest entry.
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/env.sh"
exe=$1
drive=$(dirname "$exe")/qimdrive.exe

fail() { printf 'wake-up test: %s\n' "$*" >&2; exit 1; }

work=$(mktemp -d)
clock=
cleanup() {
    [[ -n $clock ]] && kill "$clock" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Starts the clock with the given [IT] keys, counts its timer messages over SECONDS and stops it.
count_wakeups() { # SECONDS IT-KEYS
    rm -rf "$work/clock" && mkdir "$work/clock"
    cp "$exe" "$work/clock/QIM.EXE"
    printf '[Window]\r\nLeft=0\r\nTop=0\r\n[Clock]\r\nFormat=H:mm\r\n[IT]\r\n%s\r\n' "$2" \
        >"$work/clock/QIM.INI"
    (cd "$work/clock" && WINEDEBUG=+msg exec "$QIM_WINE" QIM.EXE >/dev/null 2>"$work/trace" \
        </dev/null 9>&-) &
    clock=$!
    "$QIM_WINE" "$drive" wait 30000 >/dev/null || fail "the clock did not show"
    sleep 2
    local before
    before=$(grep -c 'msg 113 (WM_TIMER)' "$work/trace" || true)
    sleep "$1"
    echo $(($(grep -c 'msg 113 (WM_TIMER)' "$work/trace" || true) - before))
    kill "$clock" 2>/dev/null || true
    wait "$clock" 2>/dev/null || true
    clock=
}

minutes=$(count_wakeups 61 'Visible=0')
((minutes >= 1 && minutes <= 2)) || fail "$minutes timer messages in 61 s for a line in minutes"
echo "wake-up test: $minutes timer messages in 61 s for a line in minutes"

centibeats=$(count_wakeups 20 'Decimals=2')
((centibeats >= 22 && centibeats <= 32)) ||
    fail "$centibeats timer messages in 20 s for centibeats (23 expected)"
echo "wake-up test: $centibeats timer messages in 20 s for centibeats"
