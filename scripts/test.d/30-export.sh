#!/usr/bin/env bash
# Exported pages in a real browser: the export command's output opened in Debian's chromium.
set -euo pipefail
cd "${SCRIPTORY_ROOT:-$(dirname "$0")/../..}"
bash scripts/node-test.sh tests/export/
