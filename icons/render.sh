#!/usr/bin/env bash
# Renders the application icon images from the SVG sources in this folder.
# The PNGs and the .ico are committed; run this by hand after changing an SVG
# (needs rsvg-convert from librsvg2-bin, and python3).
#   16 and 32 px come from the pixel-snapped brindlex-vellumory-small.svg,
#   48 px and up from brindlex-vellumory.svg.
set -euo pipefail
cd "$(dirname "$0")"

render() { # render SOURCE SIZE OUTPUT
  rsvg-convert --format=png --width="$2" --height="$2" --keep-aspect-ratio "$1" --output="$3"
}

small=brindlex-vellumory-small.svg
large=brindlex-vellumory.svg

render "$small" 16 16x16.png
render "$small" 32 32x32.png
for size in 48 64 128 256; do
  render "$large" "$size" "${size}x${size}.png"
done
cp 256x256.png 128x128@2x.png

# The Windows icon holds the six sizes as PNG images (a PNG inside each ICO
# entry, allowed since Windows Vista). ImageMagick would store the small ones
# as bitmaps, so the container is written here directly.
python3 - brindlex-vellumory.ico 16x16.png 32x32.png 48x48.png 64x64.png 128x128.png 256x256.png <<'PY'
import struct, sys

out, *pngs = sys.argv[1:]
images = []
for name in pngs:
    data = open(name, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit(f"{name}: not a PNG file")
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    if (depth, colour) != (8, 6):
        sys.exit(f"{name}: expected 8-bit RGBA, found depth {depth} colour type {colour}")
    images.append((width, height, data))

header = struct.pack("<HHH", 0, 1, len(images))  # reserved, type 1 = icon, count
offset = len(header) + 16 * len(images)
entries, blobs = b"", b""
for width, height, data in images:
    # 0 in the width and height bytes stands for 256.
    entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
    blobs += data
    offset += len(data)
open(out, "wb").write(header + entries + blobs)
PY

echo "Icônes produites dans $(pwd)"
