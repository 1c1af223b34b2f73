#!/usr/bin/env bash
# Seeds the settings store fuzzer's corpus (the folder given) with a store file of every entry type.
set -euo pipefail
printf '%s\n' '{"best":{"int":1250},"music":{"bool":true},"volume":{"float":0.5},"ratio":{"double":0.125},"name":{"string":"Ann"},"photo":{"data":"QUJD"},"empty":{"data":""},"odd":{"float":NaN},"unknown":{"list":[1]}}' >"$1/store.json"
