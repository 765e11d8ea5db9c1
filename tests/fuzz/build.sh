#!/usr/bin/env bash
# Builds the renderer's libFuzzer target with clang, AddressSanitizer and UndefinedBehavior-
# Sanitizer, apart from the g++ build: build/fuzz/render_fuzz. Needs the main build first
# (it reuses the sources that build generates). Incremental through a small Ninja file.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${SCRIPTORY_BUILD:-$root/build}"
out="$build/fuzz"
mkdir -p "$out"

flags="-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined"
includes="-I$root/src $(pkg-config --cflags libcmark-gfm gumbo icu-uc oniguruma)"
libs="$(pkg-config --libs libcmark-gfm gumbo icu-uc oniguruma zlib) -pthread"

sources=("$root"/src/render/*.cpp "$root"/src/commands/*.cpp "$build"/src/render/*.cpp)
{
  echo "cxx = clang++"
  echo "flags = $flags $includes"
  echo "rule cxx"
  echo "  command = \$cxx \$flags -MD -MF \$out.d -c \$in -o \$out"
  echo "  depfile = \$out.d"
  echo "  deps = gcc"
  echo "rule fuzzer"
  echo "  command = \$cxx \$flags -fsanitize=fuzzer -c \$in -o \$out -MD -MF \$out.d"
  echo "  depfile = \$out.d"
  echo "  deps = gcc"
  echo "rule archive"
  echo "  command = rm -f \$out && ar rcs \$out \$in"
  echo "rule link"
  echo "  command = \$cxx \$flags -fsanitize=fuzzer \$in -o \$out $libs"
  objects=()
  for src in "${sources[@]}"; do
    obj="obj/$(basename "$(dirname "$src")")_$(basename "${src%.cpp}").o"
    echo "build $obj: cxx $src"
    objects+=("$obj")
  done
  echo "build librender.a: archive ${objects[*]}"
  echo "build obj/render_fuzz.o: fuzzer $root/tests/fuzz/render_fuzz.cpp"
  echo "build render_fuzz: link obj/render_fuzz.o librender.a"
} > "$out/build.ninja"
ninja -C "$out" -j"$(nproc)" render_fuzz >/dev/null
