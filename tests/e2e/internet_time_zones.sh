#!/usr/bin/env bash
# Internet Time is one time for the whole world: the real QIM.EXE started at once in Tokyo and in
# New York shows different local times but the same beat.
#   internet_time_zones.sh QIM.EXE
# Runs inside the test run's Wine session (scripts/test.sh), as a ctest entry. Wine takes a
# process's zone from TZ in its Unix environment, so each clock is started from here.
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/env.sh"
exe=$1

fail() { printf 'zones test: %s\n' "$*" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# Two copies under two names (the single-instance guard goes by the file name), side by side.
start_clock() { # NAME ZONE LEFT
    mkdir "$work/$1"
    cp "$exe" "$work/$1/$1.EXE"
    printf '[Window]\r\nLeft=%s\r\nTop=0\r\n' "$3" >"$work/$1/$1.INI"
    (cd "$work/$1" && TZ=$2 exec "$QIM_WINE" "$1.EXE" >"$work/$1.log" 2>&1 </dev/null 9>&-) &
    pids+=($!)
}
start_clock TOKYO Asia/Tokyo 0
start_clock NEWYORK America/New_York 300

# Window-relative bands: the time line (client top 10) and the Internet Time line (client top 36),
# below the sizing frame. Compared until both clocks have painted the same tick.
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
if band(0, 0, 122) == band(300, 0, 122) or band(0, 12, 122) == b"\0" * len(band(0, 12, 122)):
    sys.exit("the clocks are not up, or they show the same local time")
if band(0, 12, 37) == band(300, 12, 37):
    sys.exit("both clocks show the same local time: the zones did not apply")
if band(0, 39, 64) != band(300, 39, 64):
    sys.exit("the Internet Time lines differ")
PY
}
deadline=$((SECONDS + 30))
until compare 2>"$work/why"; do
    ((SECONDS < deadline)) || fail "$(cat "$work/why")"
    sleep 0.3
done
echo "zones test: Tokyo and New York show their own times and one beat"
