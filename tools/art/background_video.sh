#!/usr/bin/env bash
# Encodes the menu's background loop: dk_video_frames draws the frames, ffmpeg encodes them as H.264
# in MP4 without sound. The file appears only once it is complete.
#
# background_video.sh FRAMES_TOOL FFMPEG STILL.png OUT.mp4 WIDTH HEIGHT FRAMES_PER_SECOND SECONDS
set -euo pipefail
[ $# -eq 8 ] || { echo "usage: $0 FRAMES_TOOL FFMPEG STILL.png OUT.mp4 WIDTH HEIGHT FPS SECONDS" >&2; exit 2; }
tool=$1 ffmpeg=$2 still=$3 out=$4 width=$5 height=$6 fps=$7 seconds=$8
tmp="$out.part.mp4"
trap 'rm -f "$tmp"' EXIT
mkdir -p "$(dirname "$out")"
# A keyframe every two seconds bounds what a seek has to decode; two encoder threads keep the
# build's other jobs going on a small machine.
"$tool" "$still" "$width" "$height" "$fps" "$seconds" |
  "$ffmpeg" -nostdin -hide_banner -loglevel error -y \
    -f rawvideo -pix_fmt bgra -s "${width}x${height}" -r "$fps" -i - \
    -an -c:v libx264 -preset medium -crf 24 -pix_fmt yuv420p -g $((fps * 2)) -threads 2 \
    -movflags +faststart "$tmp"
mv "$tmp" "$out"
trap - EXIT
