#!/usr/bin/env bash
# Seeds the web view helper's frame fuzzer's corpus (the folder given): the chunk-size byte, then
# what a helper says over a page that is liked, and an oversized frame.
set -euo pipefail
printf '\x07\x00\x00\x00\x0c\x10edge.create\x00\x00\x00\x0d\x10xfbml.render\x00\x00\x00\x01\x11\x00\x00\x00\x02\x13\x01' \
  > "$1/liked_page"
printf '\x03\x00\x00\x10\x01\x10' > "$1/too_long"
