#!/usr/bin/env bash
# Alarms on the real QIM.EXE, its clock moved by libfaketime to a few seconds before a whole
# minute (a whole-second offset: the phase within the second stays the real one), in UTC:
#   alarm_rings.sh rings QIM.EXE    an alarm set for that minute shows its notice (on top, not
#                                   the foreground window) and opens its WAV file within the
#                                   minute's first second, once; the settings file holds it done
#                                   at once; the clock closed and started again in that minute
#                                   shows no notice and plays nothing
#   alarm_rings.sh hidden QIM.EXE   the same alarm rings for a clock hidden to the notification
#                                   area, which takes no timer message before it (Wine's message
#                                   trace, WINEDEBUG=+pid,+msg) and that one wake for it
#   alarm_rings.sh missed QIM.EXE   an alarm whose moment passed five minutes before the start
#                                   (every day, done the day before) is shown at start as missed,
#                                   and its WAV file is never opened
# The sound is seen by its file being opened (inotifywait): Wine has no silent audio device.
# Runs inside the test run's Wine session (scripts/test.sh), as a ctest entry.
mode=$1 exe=$2
# shellcheck source=tests/e2e/e2e-common.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e-common.sh" "alarm test ($mode)"

# A WAV file of 0.3 s of silence; its Windows path for the settings file.
mkdir "$work/sounds"
wav=$work/sounds/bell.wav
python3 - "$wav" <<'PY'
import struct, sys
data = bytes([128]) * 2400
header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
    "<IHHIIHH", 16, 1, 1, 8000, 8000, 1, 8) + b"data" + struct.pack("<I", len(data))
open(sys.argv[1], "wb").write(header + data)
PY
wav_windows="Z:${wav//\//\\}"

# Each opening of the WAV file, as the Unix time it was seen at, one a line, in $work/opens.
mkfifo "$work/events"
inotifywait -m -e open --format '%e' "$wav" >"$work/events" 2>"$work/inotify" 9>&- &
running+=("$!")
while read -r _; do date +%s.%N; done <"$work/events" >"$work/opens" 9>&- &
running+=("$!")
until grep -q 'Watches established' "$work/inotify"; do sleep 0.05; done
opens() { wc -l <"$work/opens"; }

# The clock's offset: it starts 8 s before a whole minute, the alarm's.
now=$(date +%s)
offset=$(((52 - now % 60 + 60) % 60))
((offset < 3)) && offset=$((offset + 60))
minute=$(((now + offset) / 60 * 60 + 60))
fakes=(TZ=UTC LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 FAKETIME="+$offset"
    FAKETIME_DONT_FAKE_MONOTONIC=1)
at() { date -u -d "@$1" +%-H:%M; }
alarm_time=$(at "$minute")
echo "alarm test: the clock $offset s ahead, the alarm at $alarm_time UTC"

# notices [MS]: the notice lines (qimdrive notices), or nothing once MS have passed without one.
notices() { "$QIM_WINE" "$drive" notices "${1:-0}" | tr -d '\r' || true; }
# seen_in_minute_start MS: the Unix time in milliseconds (the real clock) falls within the first
# second of the alarm's minute on the clock's.
in_first_second() { (($1 + offset * 1000 >= minute * 1000 && $1 + offset * 1000 < minute * 1000 + 1000)); }

# judge_ring: the notice and the sound of the alarm's minute, each within its first second.
judge_ring() {
    local shown title first
    shown=$(notices 20000)
    [[ -n $shown ]] || fail "no notice appeared"
    echo "alarm test: $shown"
    title=$(sed -n 's/^title=\(.*\) exstyle=.*/\1/p' <<<"$shown")
    [[ $title == "$alarm_time Meeting" ]] || fail "the notice's title is '$title'"
    (($(wc -l <<<"$shown") == 1)) || fail "more than one notice: $shown"
    grep -q 'foreground=0' <<<"$shown" || fail "the notice took the foreground"
    (($(sed -n 's/.*exstyle=\(0x[0-9a-f]*\).*/\1/p' <<<"$shown") & 0x08000008)) ||
        fail "the notice is not on top and without activation"
    sleep 1
    (($(opens) >= 1)) || fail "the WAV file was not opened"
    first=$(head -1 "$work/opens")
    first=$(python3 -c "print(int(float('$first') * 1000))")
    in_first_second "$first" ||
        fail "the sound started at $((first + offset * 1000 - minute * 1000)) ms after the minute"
    echo "alarm test: the sound started $((first + offset * 1000 - minute * 1000)) ms after the minute"
}

alarm=$'[Alarm1]\r\nTime='"$alarm_time"$'\r\nMessage=Meeting\r\nSound='"$wav_windows"$'\r\n'
case $mode in
rings)
    start_clock_shown "$alarm" "${fakes[@]}"
    notices >"$work/early"
    [[ ! -s $work/early ]] || fail "a notice before the minute: $(cat "$work/early")"
    judge_ring
    grep -q "Done=$(date -u -d "@$minute" +%Y-%m-%d) $alarm_time" "$work/QIM/QIM.INI" ||
        fail "the settings file does not hold the alarm done: $(cat "$work/QIM/QIM.INI")"
    before=$(opens)
    sleep 2
    close_clock
    echo "alarm test: started again at $(date -u -d "@$(($(date +%s) + offset))" +%H:%M:%S) on the clock"
    (cd "$work/QIM" && exec env "${fakes[@]}" "$QIM_WINE" QIM.EXE >log 2>trace </dev/null 9>&-) &
    clock=$!
    running+=("$clock")
    "$QIM_WINE" "$drive" wait 30000 >/dev/null || fail "the clock did not show again"
    again=$(notices 5000)
    [[ -z $again ]] || fail "the alarm rang again after a restart: $again"
    (($(opens) == before)) || fail "the WAV file was opened again after a restart"
    echo "alarm test: no notice and no sound after a restart in the same minute"
    close_clock
    ;;
hidden)
    start_clock_shown "$alarm" "${fakes[@]}" WINEDEBUG=+pid,+msg
    process=$("$QIM_WINE" "$drive" info | tr -d '\r' | sed -n 's/^process=//p')
    [[ -n $process ]] || fail "the clock's process is not known"
    process=$(printf '%04x' "$process")
    timers() { grep -c "^$process:[0-9a-f]*:trace:msg:.*msg 113 (WM_TIMER)" "$work/QIM/trace" || true; }
    "$QIM_WINE" "$drive" tray 10000 >/dev/null || fail "a double click on the tray icon did not hide the clock"
    sleep 1
    hidden=$(timers)
    until (($(date +%s) + offset >= minute - 1)); do sleep 0.1; done
    early=$(($(timers) - hidden))
    ((early == 0)) || fail "the hidden clock took $early timer messages before the alarm"
    judge_ring
    sleep 2
    wakes=$(($(timers) - hidden))
    ((wakes >= 1 && wakes <= 2)) || fail "the hidden clock took $wakes timer messages for the alarm"
    echo "alarm test: hidden, no timer message before the alarm and $wakes for it"
    kill_clock
    ;;
missed)
    now=$((now + offset))
    passed=$((now / 60 * 60 - 300))
    missed=$'[Alarm1]\r\nTime='"$(at "$passed")"$'\r\nDays=Mon,Tue,Wed,Thu,Fri,Sat,Sun\r\nMessage=Meeting\r\nSound='"$wav_windows"$'\r\nDone='"$(date -u -d "@$((passed - 86400))" '+%Y-%m-%d %-H:%M')"$'\r\n'
    start_clock_shown "$missed" "${fakes[@]}"
    shown=$(notices 10000)
    [[ -n $shown ]] || fail "the missed alarm was not shown"
    [[ $shown == "title=$(at "$passed") Meeting "* ]] || fail "the missed notice is $shown"
    sleep 3
    (($(opens) == 0)) || fail "the missed alarm played its sound"
    echo "alarm test: the missed alarm shown at start without sound: $shown"
    close_clock
    ;;
*) fail "unknown mode $mode" ;;
esac
