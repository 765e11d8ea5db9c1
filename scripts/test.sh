#!/usr/bin/env bash
# Sets up, builds and runs every test suite. Each stage in scripts/test.d runs in name order;
# the run fails if any stage fails, after all of them have run.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh || exit 1
bash scripts/build.sh || exit 1

export SCRIPTORY_ROOT="$root" SCRIPTORY_BUILD="$root/build"
failed=()
for stage in scripts/test.d/*.sh; do
  echo "==> ${stage##*/}"
  if ! bash "$stage"; then failed+=("${stage##*/}"); fi
done
if ((${#failed[@]})); then
  echo "failed stages: ${failed[*]}"
  exit 1
fi
echo "all test stages passed"
