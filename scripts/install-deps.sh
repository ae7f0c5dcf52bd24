#!/usr/bin/env bash
# Installs what building, running and testing need, and nothing twice: Debian packages
# that are missing, then the npm modules pinned by package-lock.json.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev libjavascriptcoregtk-4.1-dev libglib2.0-dev-bin
  libcurl4-openssl-dev libnghttp2-dev libicu-dev libssl-dev nlohmann-json3-dev
  libsecret-1-dev libpsl-dev publicsuffix libsoup-3.0-dev zlib1g-dev libbrotli-dev libzstd-dev
  googletest libgtest-dev
  xvfb xauth imagemagick webkit2gtk-driver chromium
  openssl curl libxml2-utils fonts-dejavu-core fonts-noto-color-emoji fonts-symbola fonts-droid-fallback
  dbus-x11 at-spi2-core
  dpkg-dev lintian desktop-file-utils appstream
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

# Node.js may come from another source that bundles npm; only ask Debian when it is absent.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)

if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm ci wipes node_modules, so only run it when the lock file changed since the last run.
stamp=node_modules/.korvane-lock-stamp
lock_sum=$(sha256sum package-lock.json | cut -d' ' -f1)
if [[ ! -f "$stamp" || "$(cat "$stamp")" != "$lock_sum" ]]; then
  echo "Installing npm modules (npm ci)"
  npm ci --no-audit --no-fund --loglevel=error
  echo "$lock_sum" > "$stamp"
fi
