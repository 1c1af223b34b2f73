#!/usr/bin/env bash
# Seeds the physics shape fuzzer's corpus (the folder given) with the game's shape file, after the
# byte that picks the scale (2: a scale of 1).
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
{ printf '\x02'; cat "$root/assets/shapes/shapes.plist"; } >"$1/shapes.plist"
