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
# A compiler process takes up to about 700 MB: start no more of them than free memory allows,
# and none while the machine is already busier than its processors (other builds beside ours).
jobs="$(nproc)"
available_kb="$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)"
memory_jobs=$((available_kb / 716800))
((memory_jobs < 1)) && memory_jobs=1
((memory_jobs < jobs)) && jobs=$memory_jobs
cmake --build "$dir" -- -j"$jobs" -l"$(nproc)"
