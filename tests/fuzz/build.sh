#!/usr/bin/env bash
# Builds the renderer's libFuzzer target with clang, AddressSanitizer and UndefinedBehavior-
# Sanitizer, apart from the g++ build: build/fuzz/render_fuzz, configured by the project's own
# CMake files (option SCRIPTORY_FUZZ), so it compiles exactly the renderer the program links.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${SCRIPTORY_BUILD:-$root/build}"
out="$build/fuzz"
# An older hand-written Ninja file in that folder would stand in CMake's way.
[ -f "$out/CMakeCache.txt" ] || rm -rf "$out/build.ninja" "$out/.ninja_deps" "$out/.ninja_log" "$out/obj" "$out/librender.a"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DSCRIPTORY_FUZZ=ON -DSCRIPTORY_TESTS=OFF >/dev/null
cmake --build "$out" --target render_fuzz -- $(bash "$root/scripts/build-jobs.sh") >"$out/build.log" 2>&1 \
  || { tail -n 80 "$out/build.log"; exit 1; }
