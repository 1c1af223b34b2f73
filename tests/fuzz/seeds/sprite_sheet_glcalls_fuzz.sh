#!/usr/bin/env bash
# Seeds the sprite-sheet fuzzer's corpus (the folder given) with the sheets the build made, when it
# has made them, and one small sheet of each frame format that fits the target's 64 x 32 texture.
set -euo pipefail
res="$1/../../res"
for list in "$res"/sd/*.plist; do
  [ -f "$list" ] && cp "$list" "$1/$(basename "$list")"
done
head='<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>'
printf '%s' "$head"'<key>frames</key><dict><key>a.png</key><dict><key>x</key><real>0</real><key>y</key><real>0</real><key>width</key><real>16</real><key>height</key><real>8</real><key>offsetX</key><real>0</real><key>offsetY</key><real>0</real><key>originalWidth</key><integer>16</integer><key>originalHeight</key><integer>-8</integer></dict></dict><key>metadata</key><dict><key>format</key><integer>0</integer></dict></dict></plist>' >"$1/format0.plist"
printf '%s' "$head"'<key>frames</key><dict><key>b.png</key><dict><key>frame</key><string>{{2,2},{10,20}}</string><key>offset</key><string>{0,1}</string><key>rotated</key><true/><key>sourceSize</key><string>{12,22}</string></dict><key>c.9.png</key><dict><key>frame</key><string>{{30,0},{8,8}}</string><key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{8,8}</string></dict></dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>size</key><string>{64,32}</string></dict></dict></plist>' >"$1/format2.plist"
printf '%s' "$head"'<key>frames</key><dict><key>d.png</key><dict><key>aliases</key><array><string>dd</string></array><key>spriteOffset</key><string>{0,0}</string><key>spriteSize</key><string>{8,8}</string><key>spriteSourceSize</key><string>{8,8}</string><key>textureRect</key><string>{{4,4},{8,8}}</string><key>textureRotated</key><false/><key>vertices</key><string>0 0 8 0 8 8 0 8</string><key>verticesUV</key><string>4 4 12 4 12 12 4 12</string><key>triangles</key><string>0 1 2 0 2 3</string><key>anchor</key><string>{0.5,0.5}</string></dict></dict><key>metadata</key><dict><key>format</key><integer>3</integer><key>size</key><string>{64,32}</string></dict></dict></plist>' >"$1/format3.plist"
