#!/usr/bin/env bash
# Installs everything Scriptory needs on Debian 12: the build tools and libraries, the test tools,
# and the page's npm packages. Safe to run again; quick when everything is present.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config
  # libraries
  nlohmann-json3-dev libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev libfontconfig-dev
  libcmark-gfm-dev libcmark-gfm-extensions-dev libgumbo-dev libicu-dev libonig-dev libpcre2-dev zlib1g-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  xvfb webkit2gtk-driver xdotool imagemagick procps chromium python3 dbus dbus-x11 python3-gi gir1.2-gtk-3.0
  poppler-utils
)

missing=()
for package in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
# The page's tooling runs on Debian's own node and npm (18 and 9 on Debian 12) or on newer ones
# already on the PATH.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "setup: node and npm are still missing after installing Debian's nodejs and npm" >&2
  exit 1
fi
if [ -f package-lock.json ]; then
  # Reinstall only when the lock file changed since the last install.
  stamp=node_modules/.scriptory-lock
  if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
    npm ci --no-audit --no-fund --loglevel=error
    cp package-lock.json "$stamp"
  fi
fi

# Further steps of single features (data files they fetch from Debian's packages, ...).
for step in scripts/setup.d/*.sh; do
  [ -e "$step" ] && bash "$step"
done
exit 0
