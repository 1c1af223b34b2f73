#!/usr/bin/env bash
# Seeds the game-service store fuzzer's corpus (the folder given) with stored texts of both forms.
set -euo pipefail
printf '%s' '{"grp.xj_classic_ldb":[{"playerID":"0123456789abcdef0123456789abcdef","alias":"Ann","value":900,"date":1718179200.5},{"playerID":"b","alias":"","value":-3,"date":0}],"":[]}' >"$1/scores.json"
printf '%s' '{"grp.xj10games":{"percent":100.0,"date":1718179200.0},"grp.xjwin5":{"percent":33.333333333333336,"date":0.1}}' >"$1/achievements.json"
