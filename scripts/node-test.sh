#!/usr/bin/env bash
# Runs node's test runner on the given files or folders, with a bound on each test where the
# node has that option (Debian 12's node 18 does not; there a test is only bound by its waits).
set -euo pipefail
bound=()
if node --help | grep -q -- '--test-timeout'; then bound=(--test-timeout=600000); fi
exec node --test "${bound[@]}" "$@"
