#!/usr/bin/env bash
# End-to-end: the real program under a private Xvfb, every tests/e2e/test_*.py.
set -euo pipefail
cd "${SCRIPTORY_ROOT:-$(dirname "$0")/../..}"
exec python3 tests/e2e/harness.py
