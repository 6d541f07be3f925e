#!/usr/bin/env bash
# A world clock of renamed copies: the real QIM.EXE and a copy named London.EXE set to the UK zone
# run side by side in Tokyo; London shows the time that a clock whose system runs on London time
# shows, QIM.EXE shows Tokyo's, and the Internet Time line is the same on all three.
#   world_clock.sh QIM.EXE
# Runs inside the test run's Wine session (scripts/test.sh), as a ctest entry. Wine takes a
# process's zone from TZ in its Unix environment, so each clock is started from here.
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/env.sh"
exe=$1

fail() { printf 'world clock test: %s\n' "$*" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

start_clock() { # NAME ZONE LEFT CLOCK-KEYS
    mkdir "$work/$1"
    cp "$exe" "$work/$1/$1.EXE"
    printf '[Window]\r\nLeft=%s\r\nTop=0\r\n[Clock]\r\nFormat=H:mm\r\n%s' "$3" "$4" \
        >"$work/$1/$1.INI"
    (cd "$work/$1" && TZ=$2 exec "$QIM_WINE" "$1.EXE" >"$work/$1.log" 2>&1 </dev/null 9>&-) &
    pids+=($!)
}
start_clock QIM Asia/Tokyo 0 ''
start_clock London Asia/Tokyo 300 $'TimeZone=GMT Standard Time\r\n'
start_clock REFERENCE Europe/London 600 ''

# Window-relative bands of the time line (client top 10) and of the Internet Time line (client
# top 36), below the sizing frame; compared until all three have painted the same minute.
compare() {
    import -display "$DISPLAY" -window root -depth 8 "$work/screen.ppm" &&
        python3 - "$work/screen.ppm" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
fields = data.split(maxsplit=4)
width, pixels = int(fields[1]), fields[4]
def band(left, top, bottom):
    return b"".join(pixels[3 * (y * width + left):3 * (y * width + left + 162)]
                    for y in range(top, bottom))
tokyo, london, reference = (band(left, 12, 37) for left in (0, 300, 600))
if len(set(band(left, 0, 122) for left in (0, 300, 600))) < 2:
    sys.exit("the clocks are not up")
if london != reference:
    sys.exit("London does not show the time of a clock that runs on London time")
if london == tokyo:
    sys.exit("London shows Tokyo's time: the zone did not apply")
if len(set(band(left, 39, 64) for left in (0, 300, 600))) != 1:
    sys.exit("the Internet Time lines differ")
PY
}
deadline=$((SECONDS + 30))
until compare 2>"$work/why"; do
    ((SECONDS < deadline)) || fail "$(cat "$work/why")"
    sleep 0.3
done
echo "world clock test: London.EXE in the UK zone shows London's time beside Tokyo's, one beat"
