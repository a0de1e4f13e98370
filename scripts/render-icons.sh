#!/usr/bin/env bash
# Renders the hicolor PNG icons from the scalable one. Run after changing the SVG and commit the
# results; the build installs them as they are. Needs vips (libvips-tools), which draws SVG
# through librsvg.
set -euo pipefail

icons="$(cd "$(dirname "$0")/../data/icons" && pwd)"
svg="$icons/io.github.parvello.Parvello.svg"
for size in 48 128 256; do
    vips thumbnail "$svg" "$icons/io.github.parvello.Parvello-$size.png[strip]" "$size" --height "$size"
done
