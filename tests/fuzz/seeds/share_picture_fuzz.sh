#!/usr/bin/env bash
# Seeds the share picture fuzzer's corpus (the folder given): picture sources of every kind after the
# byte 0, and a small PNG after the byte 1.
set -euo pipefail
n=0
for source in "https://example.com/promo.png" "http://example.com/a.png" "www/promo.png" "pictures/a.png" \
  "/tmp/a.png" "file:///tmp/a%20b.png" "file://localhost/tmp/x.png" "data:image/png;base64,AA==" \
  "assets-library://asset/asset.JPG?id=1"; do
  n=$((n + 1))
  { printf '\x00'; printf '%s' "$source"; } >"$1/source$n"
done
{ printf '\x01'; echo 'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAFUlEQVR4nGP4z8DwHwgbGIA0CDAAAEPTCHnJFRwPAAAAAElFTkSuQmCC' |
  base64 -d; } >"$1/picture.png"
