#!/usr/bin/env bash
# Builds into build/ (the test build: test hooks on, warnings are errors) or, with "release",
# into build-release/ (what users run).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "release" ]; then
  dir=build-release
  flags=(-DCMAKE_BUILD_TYPE=Release -DSCRIPTORY_TEST_HOOKS=OFF -DSCRIPTORY_TESTS=OFF)
else
  dir=build
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSCRIPTORY_TEST_HOOKS=ON -DSCRIPTORY_WERROR=ON)
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -- $(bash scripts/build-jobs.sh)
