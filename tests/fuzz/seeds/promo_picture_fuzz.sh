#!/usr/bin/env bash
# Seeds the promotional picture fuzzer's corpus (the folder given) with small PNG, JPEG (4:2:0 and
# 4:4:4) and WebP (lossy and lossless) pictures made by the ffmpeg tool.
set -euo pipefail
out=$1
ff=(ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "testsrc=size=24x12:rate=1" -frames:v 1)
"${ff[@]}" "$out/small.png"
"${ff[@]}" -pix_fmt yuvj420p "$out/small.jpg"
"${ff[@]}" -pix_fmt yuvj444p -q:v 8 "$out/fine.jpg"
"${ff[@]}" -c:v libwebp -lossless 0 "$out/lossy.webp"
"${ff[@]}" -c:v libwebp -lossless 1 "$out/lossless.webp"
