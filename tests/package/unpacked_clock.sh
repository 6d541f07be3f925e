#!/usr/bin/env bash
# The release package as a user gets it: unpacked into a new folder, the clock started from there
# shows its window with the default picture, closes on request with exit code 0 and writes its
# settings beside itself.
#   unpacked_clock.sh PACKAGE.zip qimdrive.exe
# Runs inside the test run's Wine session (scripts/test.sh), as a ctest entry.
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/env.sh"
package=$1 driver=$2

fail() { printf 'package test: %s\n' "$*" >&2; exit 1; }
[[ -f $package ]] || fail "no $package; scripts/package.sh writes it"

work=$(mktemp -d)
qim_pid=
cleanup() {
    [[ -z $qim_pid ]] || kill "$qim_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Only the four files, in one folder named after the version.
folder=$(basename "$package" .zip)
listing=$(python3 - "$package" "$work" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as package:
    bad = package.testzip()
    if bad:
        sys.exit(f"corrupt entry {bad}")
    package.extractall(sys.argv[2])
    print("\n".join(package.namelist()))
PY
) || fail "cannot unpack $package"
expected=$(printf '%s\n' "$folder/QIM.BMP" "$folder/QIM.EXE" "$folder/QIM.html" \
    "$folder/THIRD-PARTY-NOTICES.txt")
[[ $listing == "$expected" ]] || fail "unexpected entries:"$'\n'"$listing"
notices=$work/$folder/THIRD-PARTY-NOTICES.txt
for phrase in "based in part on the work of the Independent JPEG Group" \
    "Redistributions in binary form must reproduce" "This software is provided 'as-is'"; do
    grep -qF "$phrase" "$notices" || fail "the notices lack \"$phrase\""
done

# The version in the package's name is the one the program carries in its version resource and
# its manifest.
exe=$work/$folder/QIM.EXE
version=${folder#QIM-}
file_version=$version
while [[ $(tr -cd . <<<"$file_version" | wc -c) -lt 3 ]]; do file_version+=.0; done
texts=$(strings -n 3 -e l "$exe")
grep -qxF "$file_version" <<<"$texts" || fail "no FileVersion $file_version in QIM.EXE"
grep -qxF "$version" <<<"$texts" || fail "no ProductVersion $version in QIM.EXE"
grep -qaF "name=\"QIM.Clock\" version=\"$file_version\"" "$exe" ||
    fail "the manifest of QIM.EXE does not say version $file_version"
# The common dialogs (and the print spooler they pull in) load when a dialog opens, not at start.
if grep -qi 'DLL Name: comdlg32' <<<"$(x86_64-w64-mingw32-objdump -p "$exe")"; then
    fail "QIM.EXE imports comdlg32.dll; call it through toolkit/OnDemand.h"
fi

drive() { "$QIM_WINE" "$driver" "$@" 9>&- </dev/null; }
cd "$work/$folder"
"$QIM_WINE" QIM.EXE >"$work/qim.log" 2>&1 </dev/null 9>&- &
qim_pid=$!
deadline=$((SECONDS + 30))
until drive wait 500; do
    kill -0 "$qim_pid" 2>/dev/null || fail "QIM.EXE ended before its window appeared"
    ((SECONDS < deadline)) || fail "no \"QIM\" window within 30 s"
done
# The first start shows the default picture: a point of the client area below the lines has the
# colour of the same place in QIM.BMP (the picture is stretched to the client area).
geometry=$(drive info | sed -n 's/^rect=//p')
[[ -n $geometry ]] || fail "no geometry of the clock window"
shows_picture() {
    import -display "$DISPLAY" -window root -depth 8 "$work/screen.ppm" &&
        python3 - "$work/screen.ppm" QIM.BMP $geometry <<'PY'
import struct, sys
screen, bmp = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
left, top, right, bottom = map(int, sys.argv[3:7])
fields = screen.split(maxsplit=4)
width = int(fields[1])
pixels = fields[4]
offset, = struct.unpack_from("<I", bmp, 10)
bmp_width, bmp_height = struct.unpack_from("<ii", bmp, 18)
stride = (bmp_width * 3 + 3) // 4 * 4
failures = []
# Points well inside the sizing frame, in the lower half where no line is drawn.
for fx, fy in ((0.25, 0.75), (0.5, 0.85), (0.8, 0.7)):
    x, y = left + int((right - left) * fx), top + int((bottom - top) * fy)
    shown = tuple(pixels[3 * (y * width + x):3 * (y * width + x) + 3])
    bx, by = int(bmp_width * fx), int(bmp_height * fy)
    b, g, r = bmp[offset + (bmp_height - 1 - by) * stride + 3 * bx:][:3]
    if any(abs(s - p) > 8 for s, p in zip(shown, (r, g, b))):
        failures.append(f"at {x},{y} the screen shows {shown}, the picture {(r, g, b)}")
if failures:
    sys.exit("\n".join(failures))
PY
}
deadline=$((SECONDS + 10))
until shows_picture; do
    ((SECONDS < deadline)) || fail "the first start does not show QIM.BMP"
    sleep 0.2
done
drive close 10000 || fail "the clock did not close"
status=0
wait "$qim_pid" || status=$?
qim_pid=
((status == 0)) || fail "QIM.EXE exited with $status"
grep -q '^\[Window\]' QIM.INI 2>/dev/null || fail "no settings file beside the unpacked QIM.EXE"
grep -q '^Width=' QIM.INI || fail "the settings file has no window width"
echo "package test: $folder unpacked, started with its picture, closed and saved its settings"
