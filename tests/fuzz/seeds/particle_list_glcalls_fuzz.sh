#!/usr/bin/env bash
# Seeds the particle list fuzzer's corpus (the folder given) with the particle lists the build made
# (some with their picture inside), when it has made them.
set -euo pipefail
res="$1/../../res"
for list in "$res"/particles/*.plist; do
  [ -f "$list" ] && cp "$list" "$1/$(basename "$list")"
done
exit 0
