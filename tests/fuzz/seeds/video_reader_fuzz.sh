#!/usr/bin/env bash
# Seeds the video reader's corpus (the folder given) with small MP4 files made by the ffmpeg tool.
set -euo pipefail
out=$1
ff=(ffmpeg -nostdin -hide_banner -loglevel error -y)
"${ff[@]}" -f lavfi -i "testsrc=size=32x16:rate=30:duration=0.3" -c:v libx264 -pix_fmt yuv420p -g 4 \
  -movflags +faststart "$out/h264_faststart.mp4"
"${ff[@]}" -f lavfi -i "testsrc=size=17x9:rate=25:duration=0.2,format=yuv444p" -c:v libx264 -qp 0 "$out/h264_odd.mp4"
"${ff[@]}" -f lavfi -i "testsrc=size=24x16:rate=10:duration=0.3" -c:v mpeg4 "$out/mpeg4.mp4"
"${ff[@]}" -f lavfi -i "testsrc=size=16x16:rate=10:duration=0.2" -f lavfi -i "sine=duration=0.2" \
  -c:v libx264 -c:a aac -shortest "$out/with_sound.mp4"
