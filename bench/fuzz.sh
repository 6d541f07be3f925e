#!/usr/bin/env bash
# Fuzzes the picture loaders' cores and the settings file's text natively with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer for a bounded time each: the JPEG decoder
# (src/toolkit/logic/JpegDecode.cpp), the bitmap file check (src/toolkit/logic/BitmapFile.cpp), the
# picture headers' measure and orientation (src/toolkit/logic/PictureHeader.cpp) and the settings
# text's find and change (src/toolkit/logic/IniText.cpp).
# libjpeg-turbo is built from the same source as the Windows build's (scripts/setup.sh fetches
# it), instrumented too, so the fuzzer sees coverage inside the decoder. Reports each target's
# executions, coverage and findings. Not run by CI.
#   bench/fuzz.sh [seconds per target] [executions per target]   (default 120 s, no count)
# A target stops at whichever limit comes first. $QIM_FUZZ_TARGETS names the targets to run
# (default "jpeg bmp header ini").
set -euo pipefail
# shellcheck source=scripts/env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/env.sh"
cd "$QIM_ROOT"
seconds=${1:-120}
runs=${2:--1}
host() { env -u LOCPATH LANG=C.UTF-8 "$@"; }

"$QIM_ROOT/scripts/setup.sh"
if ! command -v clang++ >/dev/null; then
    echo "installing clang for libFuzzer"
    host apt-get install -y -q --no-install-recommends clang >/dev/null
fi
source_dir=$(find "$QIM_CACHE/src/libjpeg-turbo" -mindepth 1 -maxdepth 1 -type d \
    -name 'libjpeg-turbo-*' | head -n 1)
[[ -n $source_dir ]] || { echo "fuzz: no libjpeg-turbo source; run scripts/setup.sh" >&2; exit 1; }

out=${QIM_FUZZ_DIR:-$QIM_ROOT/build/fuzz}
mkdir -p "$out"
sanitize=address,undefined
flags="-g -O1 -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
# libjpeg gets coverage counters but no comparison tracing: tracing every comparison of its
# Huffman and IDCT loops made each execution three times slower, for no more coverage in a
# bounded run. Our own decoder code keeps it.
jpeg_build=$out/jpeg-counters
no_cmp_tracing=-fno-sanitize-coverage=trace-cmp
if [[ ! -f $jpeg_build/libjpeg.a ]]; then
    echo "fuzz: building libjpeg-turbo with the sanitizers"
    host cmake -S "$source_dir" -B "$jpeg_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER=clang \
        -DCMAKE_C_FLAGS="$flags -fsanitize=fuzzer-no-link,$sanitize $no_cmp_tracing" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
        >"$out/jpeg.log" 2>&1 || { tail -n 20 "$out/jpeg.log" >&2; exit 1; }
    host cmake --build "$jpeg_build" --target jpeg-static >>"$out/jpeg.log" 2>&1 ||
        { tail -n 20 "$out/jpeg.log" >&2; exit 1; }
fi
includes=(-I src -I tests -I "$jpeg_build" -I "$source_dir")
# shellcheck disable=SC2086
host clang++ -std=c++20 -Wall -Wextra $flags -fsanitize=fuzzer,$sanitize "${includes[@]}" \
    bench/fuzz_jpeg.cpp src/toolkit/logic/JpegDecode.cpp src/toolkit/logic/PictureHeader.cpp \
    "$jpeg_build/libjpeg.a" -o "$out/fuzz_jpeg"
# shellcheck disable=SC2086
host clang++ -std=c++20 -Wall -Wextra $flags -fsanitize=fuzzer,$sanitize "${includes[@]}" \
    bench/fuzz_bmp.cpp src/toolkit/logic/BitmapFile.cpp -o "$out/fuzz_bmp"
# shellcheck disable=SC2086
host clang++ -std=c++20 -Wall -Wextra $flags -fsanitize=fuzzer,$sanitize "${includes[@]}" \
    bench/fuzz_header.cpp src/toolkit/logic/PictureHeader.cpp -o "$out/fuzz_header"
# shellcheck disable=SC2086
host clang++ -std=c++20 -Wall -Wextra $flags -fsanitize=fuzzer,$sanitize "${includes[@]}" \
    bench/fuzz_ini.cpp src/toolkit/logic/IniText.cpp src/toolkit/logic/DbcsText.cpp \
    -o "$out/fuzz_ini"
# shellcheck disable=SC2086
host clang++ -std=c++20 -Wall -Wextra $flags -fsanitize=$sanitize "${includes[@]}" \
    bench/fuzz_seeds.cpp "$jpeg_build/libjpeg.a" -o "$out/fuzz_seeds"

rm -rf "$out/seeds"
mkdir -p "$out/seeds/jpeg" "$out/seeds/bmp" "$out/seeds/header" "$out/seeds/ini" \
    "$out/corpus/jpeg" "$out/corpus/bmp" "$out/corpus/header" "$out/corpus/ini" "$out/crashes"
host "$out/fuzz_seeds" "$out/seeds/jpeg" "$out/seeds/bmp" "$out/seeds/header"
# Settings text: a flags byte (1: UTF-8), the lengths of section, key and value, those, the file.
printf '\0\6\3\2WindowTop12[Window]\r\nTop=1\r\nLeft=2\r\n\r\n[Clock]\r\nFN=\x82\x6c\x82\x72\r\n' \
    >"$out/seeds/ini/window"
printf '\1\2\2\3BGFN\xe5\x86\x99; c\r\n[BG]\r\nfn = "x" \r\n[a]b]\r\n[B\r\nk=1\x1a\r\n' \
    >"$out/seeds/ini/utf8"
printf '\0\2\2\2\x83\x5d\x83\x41\x83\x61[\x83\x5d]\r\n\x83\x41=1\r\n\x83\x61=2' \
    >"$out/seeds/ini/trail"

# Each input gets at most 10 s and the process 2 GB; a slow or greedy input counts as a finding.
status=0
total=0
for target in ${QIM_FUZZ_TARGETS:-jpeg bmp header ini}; do
    limit="$seconds s"
    [[ $runs -lt 0 ]] || limit+=" or $runs executions"
    echo "fuzz: $target, $(find "$out/seeds/$target" -type f | wc -l) seeds, $limit"
    log=$out/fuzz_$target.log
    # Settings files are small: short inputs keep the text target fast.
    max_len=65536
    [[ $target == ini ]] && max_len=512
    set +e
    host "$out/fuzz_$target" -max_total_time="$seconds" -runs="$runs" -timeout=10 \
        -rss_limit_mb=2048 -max_len="$max_len" -print_final_stats=1 \
        -artifact_prefix="$out/crashes/$target-" \
        "$out/corpus/$target" "$out/seeds/$target" >"$log" 2>&1
    result=$?
    set -e
    [[ $result -eq 0 ]] || status=$result
    grep -E '^(#[0-9]+[[:space:]]+DONE|==[0-9]+==|SUMMARY|artifact)' "$log" || true
    executed=$(awk '/^stat::number_of_executed_units:/ { print $2 }' "$log")
    echo "fuzz: $target: ${executed:-0} executions, exit $result," \
        "$(find "$out/crashes" -name "$target-*" | wc -l) findings, log in $log"
    total=$((total + ${executed:-0}))
done
echo "fuzz: $total executions in all, findings in $out/crashes/"
exit "$status"
