#!/usr/bin/env bash
# Draws the logo ui/icon.png (256 x 256 RGBA) with ImageMagick: a rounded square in a blue-to-violet
# gradient bearing a white page with the Markdown mark above two grey lines.
# Usage: bash tools/draw-icon.sh ui/icon.png
set -euo pipefail
convert -size 256x256 -define gradient:angle=135 gradient:'#4c6ef5-#8b5cf6' -alpha set \
  \( -size 256x256 xc:none -fill white -draw "roundrectangle 8,8 247,247 56,56" \) -compose DstIn -composite -compose Over \
  -fill '#00000022' -draw "roundrectangle 62,46 196,220 16,16" \
  -fill white -draw "roundrectangle 60,40 194,214 16,16" \
  -fill none -stroke '#3b4fd0' -strokewidth 11 -draw "stroke-linejoin round stroke-linecap round polyline 84,134 84,80 106,106 128,80 128,134" \
  -draw "stroke-linecap round line 158,80 158,122" \
  -stroke none -fill '#3b4fd0' -draw "polygon 142,114 174,114 158,136" \
  -stroke '#c7ccd6' -strokewidth 10 -draw "stroke-linecap round line 84,164 170,164" -draw "stroke-linecap round line 84,188 146,188" \
  -depth 8 -define png:color-type=6 -strip "$1"
