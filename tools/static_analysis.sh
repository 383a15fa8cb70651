#!/usr/bin/env bash
# Runs clang-tidy (with .clang-tidy) and cppcheck over the program's own
# sources, tools and fuzz targets; fails on any finding.
# Usage: tools/static_analysis.sh [build-dir with compile_commands.json]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-analysis}
if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DDRIVETAB_TESTS=OFF >/dev/null
fi
mapfile -t sources < <(git ls-files 'src/*.cpp' 'tools/*.cpp' | grep -v '_test\.cpp$')

echo "cppcheck: ${#sources[@]} files"
cppcheck --quiet --enable=warning,performance,portability --std=c++20 --language=c++ \
  --error-exitcode=1 --inline-suppr -I src -I tools "${sources[@]}" fuzz/*.cpp

echo "clang-tidy: ${#sources[@]} files"
# Files outside the build's compile database (fuzz targets) get the flags inline.
clang-tidy -p "$build" --quiet "${sources[@]}" 2>&1 | grep -v 'warnings generated' || true
status=${PIPESTATUS[0]}
for f in fuzz/*.cpp; do
  clang-tidy --quiet "$f" -- -std=c++20 -Isrc -Itools 2>&1 | grep -v 'warnings generated' || true
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
done
exit "$status"
