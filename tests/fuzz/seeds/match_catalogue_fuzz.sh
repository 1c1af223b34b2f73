#!/usr/bin/env bash
# Seeds the field list fuzzer's corpus (the folder given) with the game's field and challenge lists.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
cp "$root/assets/fields/main_fields.json" "$root/assets/fields/main_challenges.json" "$1/"
