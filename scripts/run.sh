#!/usr/bin/env bash
# Sets up, builds and starts Scriptory, opening the documents named on the command line.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" release
exec "$root/build-release/src/main/scriptory" "$@"
