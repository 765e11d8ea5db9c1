#!/usr/bin/env bash
# Fetches real code in the languages that this machine does not otherwise hold (Go, Rust, Java)
# from Debian's source packages (about 65 MB of downloads) into build-cache/bench-code/, for the
# highlighting benchmark, which runs this when the folder is missing. Quick when the folder is
# already there; nothing is installed.
set -euo pipefail
cd "$(dirname "$0")/.."

target=build-cache/bench-code
if [ -f "$target/.complete" ]; then
  exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
packages=(golang-1.19-src librust-regex-syntax-dev librust-syn-dev openjdk-17-source)
(
  cd "$work"
  # apt drops its privileges for downloads; let it write here.
  chmod 777 .
  if ! apt-get download -qq "${packages[@]}" >/dev/null 2>&1; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    apt-get download -qq "${packages[@]}" >/dev/null 2>&1
  fi
)
rm -rf "$target"
mkdir -p "$target/go" "$target/rust" "$target/java"
dpkg-deb --fsys-tarfile "$work"/golang-1.19-src_*.deb |
  tar -x -C "$target/go" --wildcards --strip-components=5 './usr/share/go-1.19/src/net/http/*'
for deb in "$work"/librust-regex-syntax-dev_*.deb "$work"/librust-syn-dev_*.deb; do
  dpkg-deb -x "$deb" "$work/rust"
done
cp -r "$work"/rust/usr/share/cargo/registry/. "$target/rust/"
dpkg-deb -x "$work"/openjdk-17-source_*.deb "$work/jdk"
zip=("$work"/jdk/usr/lib/jvm/*/lib/src.zip)
python3 - "${zip[0]}" "$target/java" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    for name in archive.namelist():
        if name.startswith('java.base/java/util/') and name.endswith('.java'):
            archive.extract(name, sys.argv[2])
PY
touch "$target/.complete"
