#!/usr/bin/env bash
# Seeds the bitmap-font fuzzer's corpus (the folder given) with a small font in both forms, and with
# the fonts the build draws for the tests when a build has made them.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
/usr/bin/python3 - "$1" <<'PY'
import struct, sys
out = sys.argv[1]
text = (
    'info face="seed" size=24 bold=0 padding=1,2,3,4 spacing=1,1\n'
    'common lineHeight=30 base=24 scaleW=64 scaleH=64 pages=1\n'
    'page id=0 file="seed.png"\n'
    'chars count=2\n'
    'char id=65 x=0 y=0 width=10 height=12 xoffset=1 yoffset=2 xadvance=11 page=0 chnl=15\n'
    'char id=86 x=11 y=0 width=9 height=12 xoffset=0 yoffset=2 xadvance=10 page=0 chnl=15\n'
    'kernings count=1\n'
    'kerning first=65 second=86 amount=-2\n')
open(out + '/seed-text.fnt', 'w').write(text)
def block(kind, body):
    return struct.pack('<BI', kind, len(body)) + body
info = struct.pack('<hBBHBBBBBBBB', 24, 2, 0, 100, 1, 1, 2, 3, 4, 1, 1, 0) + b'seed\0'
common = struct.pack('<HHHHHBBBBB', 30, 24, 64, 64, 1, 0, 0, 0, 0, 0)
chars = (struct.pack('<IHHHHhhhBB', 65, 0, 0, 10, 12, 1, 2, 11, 0, 15) +
         struct.pack('<IHHHHhhhBB', 86, 11, 0, 9, 12, 0, 2, 10, 0, 15))
kerning = struct.pack('<IIh', 65, 86, -2)
data = b'BMF\x03' + block(1, info) + block(2, common) + block(3, b'seed.png\0') + block(4, chars) + block(5, kerning)
open(out + '/seed-binary.fnt', 'wb').write(data)
PY
for dir in "$root"/build*/test-fixtures/bitmap-fonts; do
  [ -d "$dir" ] && cp "$dir"/*.fnt "$1"/ && break
done
exit 0
