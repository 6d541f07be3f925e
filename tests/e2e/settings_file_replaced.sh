#!/usr/bin/env bash
# The real QIM.EXE replaces its settings file whole: with the folder watched from outside,
# starting reads the file and nothing more, and closing never opens it for writing; the new
# content arrives under its name by a rename, the user's other lines are kept and no other file
# is left behind.
#   settings_file_replaced.sh QIM.EXE qimdrive.exe
# Runs inside the test run's Wine session (scripts/test.sh), as a ctest entry.
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/env.sh"
exe=$1 driver=$2

fail() { printf 'settings file test: %s\n' "$*" >&2; exit 1; }
command -v inotifywait >/dev/null || fail "inotifywait missing: scripts/setup.sh installs inotify-tools"

work=$(mktemp -d)
qim_pid= watch_pid=
cleanup() {
    [[ -n $qim_pid ]] && kill "$qim_pid" 2>/dev/null || true
    [[ -n $watch_pid ]] && kill "$watch_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
drive() { timeout 30 "$QIM_WINE" "$driver" "$@" </dev/null | tr -d '\r'; }

mkdir "$work/clock"
cp "$exe" "$work/clock/QIM.EXE"
printf '; kept by hand\r\n[Mine]\r\nx=1\r\n\r\n[Window]\r\nLeft=40\r\nTop=30\r\n' \
    >"$work/clock/QIM.INI"

inotifywait -m -e open,modify,close_write,moved_from,moved_to,create,delete \
    --format '%e %f' "$work/clock" >"$work/events" 2>"$work/watch.log" &
watch_pid=$!
deadline=$((SECONDS + 10))
until grep -q 'Watches established' "$work/watch.log"; do
    ((SECONDS < deadline)) || fail "inotifywait did not start: $(cat "$work/watch.log")"
    sleep 0.1
done

(cd "$work/clock" && exec "$QIM_WINE" QIM.EXE >"$work/qim.log" 2>&1 </dev/null 9>&-) &
qim_pid=$!
drive wait 20000 >/dev/null || fail "no clock window within 20 s"
at_start=$(wc -l <"$work/events")
drive close 10000 >/dev/null || fail "the clock did not close"
wait "$qim_pid" || true
qim_pid=
# The events come in order: once the rename is reported, everything before it is too.
deadline=$((SECONDS + 10))
until grep -q '^MOVED_TO QIM.INI$' "$work/events"; do
    ((SECONDS < deadline)) || break
    sleep 0.1
done
kill "$watch_pid" 2>/dev/null || true
watch_pid=

ini_events() { grep -E ' QIM\.INI$' | cut -d' ' -f1; }
start_opens=$(head -n "$at_start" "$work/events" | ini_events | grep -c '^OPEN' || true)
closing=$(tail -n +"$((at_start + 1))" "$work/events")
echo "events on QIM.INI at start: $(head -n "$at_start" "$work/events" | ini_events | tr '\n' ' ')"
echo "events on QIM.INI at closing: $(ini_events <<<"$closing" | tr '\n' ' ')"
((start_opens <= 2)) || fail "starting opened QIM.INI $start_opens times (the settings, the picture read ahead)"
if ini_events <<<"$closing" | grep -Eq 'MODIFY|CLOSE_WRITE'; then
    fail "closing wrote into QIM.INI itself"
fi
[[ $(ini_events <<<"$closing" | grep -c '^MOVED_TO') -eq 1 ]] ||
    fail "the new settings did not arrive by one rename: $closing"
grep -q '^CREATE ' <<<"$closing" || fail "no new file was made beside QIM.INI"

ini=$(tr -d '\r' <"$work/clock/QIM.INI")
grep -qx '; kept by hand' <<<"$ini" || fail "the comment was lost"
grep -qx 'x=1' <<<"$ini" || fail "the [Mine] section's key was lost"
grep -qx 'StayOn=1' <<<"$ini" || fail "the clock's settings were not written"
leftover=$(cd "$work/clock" && ls -A | grep -vx -e QIM.EXE -e QIM.INI || true)
[[ -z $leftover ]] || fail "files left behind: $leftover"
echo "settings file test: read at start, replaced by a rename at closing"
