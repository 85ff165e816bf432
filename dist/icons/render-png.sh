#!/usr/bin/env bash
# Renders the PNG sizes of the program icon from runscope.svg (needs rsvg-convert from
# librsvg2-bin). The PNGs are kept in the repository so the build needs no SVG renderer;
# run this after changing the SVG.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$here/runscope.svg" -o "$here/runscope-$size.png"
done
# The Windows icon: the same PNGs in one .ico file (PNG-compressed entries).
python3 - "$here" <<'PY'
import struct, sys
here = sys.argv[1]
sizes = [16, 24, 32, 48, 256]
images = [open(f"{here}/runscope-{s}.png", "rb").read() for s in sizes]
out = struct.pack("<HHH", 0, 1, len(sizes))
offset = 6 + 16 * len(sizes)
for s, data in zip(sizes, images):
    out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
open(f"{here}/../windows/runscope.ico", "wb").write(out + b"".join(images))
PY
