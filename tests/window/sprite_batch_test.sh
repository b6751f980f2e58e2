#!/usr/bin/env bash
# Batched sprites look exactly like sprites drawn one by one: a busy frame is drawn in a real window under
# Xvfb twice, with KIT_SPRITE_BATCH=0 and with batching, and the two back buffers must match in every pixel.
# Usage: sprite_batch_test.sh <bin directory> <scratch folder>. Exit 77 (skipped) without Xvfb.
set -u
bin_dir=${1:?usage: sprite_batch_test.sh <bin directory> <scratch folder>}
out=${2:?usage: sprite_batch_test.sh <bin directory> <scratch folder>}
for tool in Xvfb compare; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
mkdir -p "$out"
rm -rf "$out"/*
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null' EXIT
fail() { echo "FAIL: $*"; exit 1; }

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$out/display" 2>"$out/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$out/display" ] && break; sleep 0.1; done
[ -s "$out/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$out/display")"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_AUDIODRIVER=dummy KIT_LOCK_PATH="$out/lock"

# A private copy of the program beside the data set, so its Log.txt is not the one other tests write.
mkdir -p "$out/bin"
cp "$bin_dir/sprite_batch_frame" "$out/bin/" || fail "no program at $bin_dir/sprite_batch_frame"
ln -sfn "$(cd "$bin_dir/../dat" && pwd)" "$out/dat"
cd "$out/bin" || fail "cannot enter $out/bin"
for mode in 0 1; do
  KIT_SPRITE_BATCH=$mode ./sprite_batch_frame "$out/batch$mode.png" >"$out/run$mode.log" 2>&1 ||
    fail "the frame with KIT_SPRITE_BATCH=$mode was not drawn: $(cat "$out/run$mode.log")"
  cp Log.txt "$out/log$mode.txt"
done
grep -q "sprites batched" "$out/log1.txt" || { echo "SKIP: this renderer draws sprites one by one"; exit 77; }
differing=$(compare -metric AE "$out/batch0.png" "$out/batch1.png" "$out/difference.png" 2>&1 | cut -d' ' -f1)
[ "$differing" = "0" ] || fail "$differing pixels differ between batched and one-by-one sprites (see $out)"
echo "PASS: $(grep -o 'renderer: [^,]*' "$out/log1.txt"): batched sprites match sprites drawn one by one in every pixel"
