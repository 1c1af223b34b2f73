#!/usr/bin/env bash
# Seeds the field layout fuzzer's corpus (the folder given) with the layouts the build made, when it
# has made them, and a small one with an obstacle of every kind and a spawn area.
set -euo pipefail
res="$1/../../res"
for layout in "$res"/fields/*.json; do
  case "$(basename "$layout")" in main_*) continue ;; esac
  [ -f "$layout" ] && cp "$layout" "$1/$(basename "$layout")"
done
printf '%s' '{"edges":[{"key":"EGround","rest":0.5,"fr":0.6,"l":true,"p":[-200,30,200,30]}],"sensors":[{"key":"SBasketS01","p":[268,426,322,426]}],"forces":[{"key":"storm","x":1,"y":2,"fx":3,"fy":0,"kill":false,"shape":{"bw":10,"bh":20}}],"bodies":[{"body":{"flag":"static","key":"SBBasketHoop","dx":330,"dy":420,"res":0.35,"fri":0.4,"shape":{"cr":4}}},{"img":"obs_portal.png","key":"p1","btf":"sender","btri":"p2","imt":true,"fpx":10,"fpy":20,"dur":2,"dl":1,"body":{"flag":"teleport","dx":100,"dy":200,"rot":0.5,"shape":{"cr":26}}},{"img":"obs_wall.png","key":"w","body":{"flag":"wall","dx":1,"dy":2,"shape":{"v":[-12,-70,12,-70,12,70,-12,70]}}}],"spawns":[{"x":5,"y":6,"shape":{"v":[0,0,10,0,10,10,0,10]}}]}' >"$1/every_kind.json"
