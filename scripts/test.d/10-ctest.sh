#!/usr/bin/env bash
# The native GoogleTest suites.
set -euo pipefail
ctest --test-dir "$SCRIPTORY_BUILD" --output-on-failure -j"$(nproc)"
