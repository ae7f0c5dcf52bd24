#!/usr/bin/env bash
# Renders icons/icon.svg into the PNG and ICO files committed next to it.
# Run by hand after editing the SVG; the build only uses the generated files.
#   icons/{16x16,32x32,128x128,256x256,512x512}.png   RGBA with transparency
#   icons/icon.ico                              16, 24, 32, 48, 64, 128 and 256 px
# Needs rsvg-convert (Debian package librsvg2-bin) and ImageMagick.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
icons="$root/icons"
svg="$icons/icon.svg"

[[ -f "$svg" ]] || { echo "make-icons: $svg not found" >&2; exit 1; }

# Installs a missing Debian package when running as root with apt-get, else explains what to install.
need() {
  local tool=$1 package=$2
  command -v "$tool" >/dev/null 2>&1 && return 0
  if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null 2>&1; then
    echo "make-icons: installing $package for $tool" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y "$package" >&2
  fi
  command -v "$tool" >/dev/null 2>&1 || {
    echo "make-icons: $tool is missing; install the $package package" >&2
    exit 1
  }
}

need rsvg-convert librsvg2-bin
if command -v magick >/dev/null 2>&1; then
  magick=(magick)
else
  need convert imagemagick
  magick=(convert)
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Each size is rendered straight from the vector source (no downscaling of a big bitmap),
# so small sizes keep the pixel-aligned stem sharp.
render() {
  local size=$1 out=$2
  rsvg-convert --format=png --width="$size" --height="$size" \
    --background-color=none "$svg" --output="$out"
}

for size in 16 32 128 256 512; do
  render "$size" "$work/$size.png"
  cp "$work/$size.png" "$icons/${size}x${size}.png"
done

ico_sizes=(16 24 32 48 64 128 256)
frames=()
for size in "${ico_sizes[@]}"; do
  [[ -f "$work/$size.png" ]] || render "$size" "$work/$size.png"
  frames+=("$work/$size.png")
done
"${magick[@]}" "${frames[@]}" -define png:format=png32 "$icons/icon.ico"

echo "make-icons: wrote 16x16.png 32x32.png 128x128.png 256x256.png 512x512.png icon.ico in $icons"
