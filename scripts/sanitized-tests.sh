#!/usr/bin/env bash
# Builds the back end's test suites under a sanitizer in a folder of their own and runs them:
#   scripts/sanitized-tests.sh asan   AddressSanitizer with UndefinedBehaviorSanitizer, build-asan/
#   scripts/sanitized-tests.sh tsan   ThreadSanitizer, build-tsan/
# Only the test programs (and the command-line tool their scripts drive) are built. Any report
# of the sanitizer fails the test that made it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:?usage: sanitized-tests.sh asan|tsan}"
case "$kind" in
  asan) option=SCRIPTORY_ASAN ;;
  tsan) option=SCRIPTORY_TSAN ;;
  *) echo "sanitized-tests: unknown kind $kind" >&2; exit 2 ;;
esac
dir="$root/build-$kind"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSCRIPTORY_TEST_HOOKS=ON \
  -D"$option"=ON >/dev/null
# Quiet unless it fails; then the end of the build's output says why.
cmake --build "$dir" --target scriptory_test_programs -- $(bash "$root/scripts/build-jobs.sh") >"$dir/build.log" 2>&1 \
  || { tail -n 80 "$dir/build.log"; exit 1; }

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=23${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:exitcode=66${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
