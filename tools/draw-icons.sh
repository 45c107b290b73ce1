#!/bin/sh
# Redraws the start-up page's wordmark (shell/logo.png) and the application
# icons (icons/*) from scratch. Needs ImageMagick 6 or 7 and python3.
# Usage: tools/draw-icons.sh   (from anywhere; writes into the repository)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

im=convert
command -v magick >/dev/null 2>&1 && im=magick

font=$(fc-match -f '%{file}' 'DejaVu Sans:bold:oblique')
green='#0b3a1f'
cream='#FEF2D8'
accent='#1c5c34'
# No timestamps or other variable chunks, so reruns give identical files.
png_opts='-strip -define png:exclude-chunks=date,time'

# wordmark TEXT SCALE OUT: the text in dark-green italic capitals, ringed in
# cream and then dark green, on transparency, SCALE times 440 x 141.
wordmark() {
  w=$((440 * $2)); h=$((141 * $2)); pt=$((112 * $2))
  text="-size ${w}x${h} xc:none -font $font -pointsize $pt -gravity center"
  $im $text -fill "$green" -stroke "$green" -strokewidth $((22 * $2)) -annotate +0+0 "$1" \
    \( $text -fill "$cream" -stroke "$cream" -strokewidth $((13 * $2)) -annotate +0+0 "$1" \) -composite \
    \( $text -fill "$green" -stroke none -annotate +0+0 "$1" \) -composite \
    -trim +repage "$3"
}

# The page shows the logo at 220 px wide: drawn 4x, fitted with a small margin.
wordmark ZUVO 4 "$work/wordmark.png"
$im "$work/wordmark.png" -filter Lanczos -resize 432x133 -background none -gravity center \
  -extent 440x141 $png_opts "PNG32:$root/shell/logo.png"

# icon SIZE: one square PNG, drawn 8x and scaled down. A cream rounded square
# with an accent rim and the dark-green wordmark; below 48 px, where four
# letters would blur together, only the "Z", larger, and the square fills the
# whole icon with a rim of exactly one pixel so its edge stays sharp.
icon() {
  d=$(($1 * 8))
  if [ "$1" -lt 48 ]; then
    text=Z; ink=$((d * 60 / 100)); edge=0; rim=8
  else
    text=ZUVO; ink=$((d * 74 / 100)); edge=$((d * 2 / 100)); rim=$((d * 3 / 100))
  fi
  far=$((d - 1 - edge)); r=$((d * 20 / 100))
  $im -background none -font "$font" -fill "$green" -pointsize 400 label:"$text" \
    -trim +repage -resize "${ink}x" "$work/ink.png"
  $im -size "${d}x${d}" xc:none \
    -fill "$accent" -draw "roundrectangle $edge,$edge $far,$far $r,$r" \
    -fill "$cream" -draw "roundrectangle $((edge + rim)),$((edge + rim)) $((far - rim)),$((far - rim)) $((r - rim)),$((r - rim))" \
    "$work/ink.png" -gravity center -composite \
    -filter Box -resize "$1x$1" $png_opts "PNG32:$work/$1.png"
}
for s in 16 24 32 48 64 128 256 512; do icon "$s"; done

cp "$work/32.png" "$root/icons/32x32.png"
cp "$work/128.png" "$root/icons/128x128.png"
cp "$work/256.png" "$root/icons/128x128@2x.png"

# Pack the PNGs into the two container formats: every entry stays PNG.
python3 - "$work" "$root/icons" <<'PY'
import struct, sys
work, out = sys.argv[1], sys.argv[2]
def png(size):
    with open(f"{work}/{size}.png", "rb") as f:
        return f.read()

# Windows icon: 6-byte header, one 16-byte entry per image, then the images.
sizes = [16, 24, 32, 48, 64, 256]
images = [png(s) for s in sizes]
offset = 6 + 16 * len(sizes)
ico = struct.pack("<HHH", 0, 1, len(sizes))
for s, data in zip(sizes, images):  # a width or height of 256 is stored as 0
    ico += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open(f"{out}/icon.ico", "wb") as f:
    f.write(ico + b"".join(images))

# Apple icon: "icns", total length, then (type, length incl. header, PNG).
types = [("icp4", 16), ("icp5", 32), ("icp6", 64), ("ic07", 128), ("ic08", 256), ("ic09", 512)]
body = b"".join(t.encode() + struct.pack(">I", 8 + len(png(s))) + png(s) for t, s in types)
with open(f"{out}/icon.icns", "wb") as f:
    f.write(b"icns" + struct.pack(">I", 8 + len(body)) + body)
PY
