#!/usr/bin/env bash
# Regenerates the committed PNG pictures from their SVG sources (not run by the build):
#   banner.svg     -> banner.png                 800 x 88, 24-bit RGB (the Chinese layout's banner)
#   vexlor.svg     -> vexlor.png                 128 x 128 RGBA (the window icon)
#                  -> icons/NxN/vexlor.png       hicolor sizes 22 to 256
#   vexlor-16.svg  -> icons/16x16/vexlor.png     the icon drawn on the 16-pixel grid
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert, and the Noto Sans CJK font
# (fonts-noto-cjk) for the banner's text.
set -euo pipefail
cd "$(dirname "$0")"

for tool in rsvg-convert convert; do
  command -v "$tool" >/dev/null || { echo "make_pictures.sh: $tool is missing" >&2; exit 1; }
done
[[ -n $(fc-list 'Noto Sans CJK SC') ]] || { echo "make_pictures.sh: Noto Sans CJK is missing" >&2; exit 1; }

# PNGs without time chunks, so an unchanged source gives an unchanged file.
png_opts=(-strip -define "png:exclude-chunks=date,time")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The banner is shown as a 24-bit bitmap: flatten it on its own background colour.
rsvg-convert -w 800 -h 88 banner.svg -o "$tmp/banner.png"
convert "$tmp/banner.png" -background '#101a27' -alpha remove -alpha off "${png_opts[@]}" \
  -define png:color-type=2 -depth 8 PNG24:banner.png

icon() {  # icon SOURCE SIZE OUTPUT
  rsvg-convert -w "$2" -h "$2" "$1" -o "$tmp/icon.png"
  convert "$tmp/icon.png" "${png_opts[@]}" -define png:color-type=6 -depth 8 PNG32:"$3"
}

icon vexlor.svg 128 vexlor.png
for size in 16 22 24 32 48 64 128 256; do
  source=vexlor.svg
  [[ $size -eq 16 ]] && source=vexlor-16.svg
  mkdir -p "icons/${size}x${size}"
  icon "$source" "$size" "icons/${size}x${size}/vexlor.png"
done
