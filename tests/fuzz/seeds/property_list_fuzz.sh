#!/usr/bin/env bash
# Seeds the property list fuzzer's corpus (the folder given) with the game's own lists: the shape
# file, and the sheet and particle lists the build made, when it has made them.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
res="$1/../../res"
cp "$root/assets/shapes/shapes.plist" "$1/shapes.plist"
for list in "$res"/sd/*.plist "$res"/particles/*.plist; do
  [ -f "$list" ] && cp "$list" "$1/$(basename "$(dirname "$list")")_$(basename "$list")"
done
printf '%s' '<plist version="1.0"><array><integer>-7</integer><real>0.5</real><true/><false/><string>a &amp; b</string><date>2020-01-01T00:00:00Z</date><dict/></array></plist>' >"$1/array.plist"
