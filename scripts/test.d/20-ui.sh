#!/usr/bin/env bash
# The page: the committed editor bundle must equal a fresh build, then the page tests
# (pure logic in node, the frame and its foundation in Debian's chromium).
set -euo pipefail
cd "${SCRIPTORY_ROOT:-$(dirname "$0")/../..}"
fresh="$(mktemp -d)"
trap 'rm -rf "$fresh"' EXIT
node tools/build-cm.mjs --out "$fresh/cm"
if ! diff -r -q ui/vendor/cm "$fresh/cm"; then
  echo "ui/vendor/cm differs from a fresh build: run 'node tools/build-cm.mjs' and commit the result" >&2
  exit 1
fi
bash scripts/node-test.sh tests/ui/
