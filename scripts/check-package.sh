#!/usr/bin/env bash
# Builds the .deb from the build folder given (default build/) and checks it as a user's
# machine would take it: lintian where it is installed, the files in their places, and the
# unpacked binary started headless, answering --version with the release its changelog names,
# and then showing its window under a virtual display for a few seconds without dying.
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/korvane_*.deb | head -n 1)
echo "check-package: $deb"

if command -v lintian >/dev/null; then
  lintian --fail-on error --suppress-tags no-manual-page "$deb"
fi

depends=$(dpkg-deb -f "$deb" Depends)
for library in libgtk-3-0 libwebkit2gtk-4.1-0 libcurl4 libicu; do
  [[ "$depends" == *"$library"* ]] || { echo "check-package: Depends lacks $library: $depends" >&2; exit 1; }
done
recommends=$(dpkg-deb -f "$deb" Recommends)
for font in fonts-symbola fonts-droid-fallback; do
  [[ "$recommends" == *"$font"* ]] || { echo "check-package: Recommends lacks $font: $recommends" >&2; exit 1; }
done

root=$(mktemp -d)
display=""
trap 'rm -rf "$root"; [[ -n "$display" ]] && kill "$xvfb" 2>/dev/null || true' EXIT
dpkg-deb -x "$deb" "$root"
for file in usr/bin/korvane usr/share/applications/com.korvane.app.desktop \
            usr/share/metainfo/com.korvane.app.metainfo.xml \
            usr/share/icons/hicolor/16x16/apps/com.korvane.app.png \
            usr/share/icons/hicolor/512x512/apps/com.korvane.app.png \
            usr/share/icons/hicolor/scalable/apps/com.korvane.app.svg; do
  [[ -e "$root/$file" ]] || { echo "check-package: missing /$file" >&2; exit 1; }
done
command -v desktop-file-validate >/dev/null && desktop-file-validate "$root/usr/share/applications/com.korvane.app.desktop"
command -v appstreamcli >/dev/null && appstreamcli validate --no-net "$root/usr/share/metainfo/com.korvane.app.metainfo.xml" >/dev/null

version=$("$root/usr/bin/korvane" --version)
[[ "$version" == "Korvane $(dpkg-deb -f "$deb" Version)" ]] || { echo "check-package: --version says '$version'" >&2; exit 1; }
release=$(gzip -dc "$root/usr/share/doc/korvane/changelog.gz" | head -n 1)
[[ "$release" == "korvane ($(dpkg-deb -f "$deb" Version)) "* ]] || { echo "check-package: the changelog's release is '$release'" >&2; exit 1; }

# The installed binary's folder cannot be written by a user; here it can, so the run below
# only shows that the app starts and keeps its window up.
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
state=$(mktemp -d)
set +e
DISPLAY=$display HOME=$state XDG_DATA_HOME=$state/data XDG_CACHE_HOME=$state/cache XDG_STATE_HOME=$state/state \
  timeout 6 "$root/usr/bin/korvane"
status=$?
set -e
rm -rf "$state"
# 124: still running when the time was up, as a window should be.
[[ $status -eq 124 ]] || { echo "check-package: the unpacked app exited with $status" >&2; exit 1; }
echo "check-package: $(basename "$deb") is sound ($version, Depends: $depends)"
