#!/usr/bin/env bash
# Fetches the compiled sublime-syntax grammar set (Debian ships it as a data file of the package
# librust-bat-dev) into build-cache/syntaxes.bin, which the build embeds into the program.
# Quick when the file is already there; nothing is installed.
set -euo pipefail
cd "$(dirname "$0")/../.."

target=build-cache/syntaxes.bin
if [ -s "$target" ]; then
  exit 0
fi

mkdir -p build-cache
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(
  cd "$work"
  # apt drops its privileges for downloads; let it write here.
  chmod 777 .
  if ! apt-get download -qq librust-bat-dev >/dev/null 2>&1; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    apt-get download -qq librust-bat-dev >/dev/null 2>&1
  fi
)
deb=("$work"/librust-bat-dev_*.deb)
dpkg-deb -x "${deb[0]}" "$work/root"
found=("$work"/root/usr/share/cargo/registry/bat-*/assets/syntaxes.bin)
if [ ! -f "${found[0]}" ]; then
  echo "setup: the grammar set is missing from ${deb[0]##*/}" >&2
  exit 1
fi
cp "${found[0]}" "$target.tmp"
mv "$target.tmp" "$target"
