#!/usr/bin/env bash
# Seeds the font fuzzer's corpus (the folder given) with the small fonts the text tests build.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
/usr/bin/python3 "$root/tests/engine/text/make_fixture_fonts.py" "$1"
