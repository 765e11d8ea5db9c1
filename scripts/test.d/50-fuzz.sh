#!/usr/bin/env bash
# Fuzzes the renderer for 60 seconds under AddressSanitizer (clang's libFuzzer, its own small
# build). Inputs it keeps grow build/fuzz/corpus across runs; a finding is written to
# build/fuzz/ and fails the stage.
set -euo pipefail
root="${SCRIPTORY_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}"
build="${SCRIPTORY_BUILD:-$root/build}"
bash "$root/tests/fuzz/build.sh"
mkdir -p "$build/fuzz/corpus"
cd "$build/fuzz"
./render_fuzz -max_total_time=60 -max_len=8192 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  -dict="$root/tests/fuzz/markdown.dict" -artifact_prefix="$build/fuzz/" corpus "$root/tests/fuzz/seeds" 2>fuzz.log \
  || { tail -n 60 fuzz.log; exit 1; }
grep -E '^stat::(number_of_executed_units|peak_rss_mb)' fuzz.log || true
