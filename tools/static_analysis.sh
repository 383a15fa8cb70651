#!/usr/bin/env bash
# Runs clang-tidy (with .clang-tidy) and cppcheck over the program's own
# sources, tools and fuzz targets, and checks that every C++ file (tests
# included) follows .clang-format; fails on any finding.
# Usage: tools/static_analysis.sh [build-dir with compile_commands.json] [file...]
# Files named after the build folder are analysed instead of the sources,
# with the sources' flags given inline.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-analysis}
shift || true
config=$PWD/.clang-tidy
status=0

# tidy <clang-tidy arguments...>: runs it, drops its "N warnings generated"
# chatter and records a failure on any finding.
tidy() {
  local out
  out=$(clang-tidy --quiet --config-file="$config" "$@" 2>&1) || status=1
  out=$(grep -v 'warnings\? generated' <<<"$out" || true)
  [ -z "$out" ] || printf '%s\n' "$out"
}

inline_flags=(-- -std=c++20 "-I$PWD/src" "-I$PWD/tools" "-I$PWD/tests/support")
if (($#)); then
  in_database=()
  inline=("$@")
  formatted=("$@")
else
  # Configured each run, so files added or removed since are in the list.
  cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DDRIVETAB_TESTS=OFF >/dev/null
  mapfile -t in_database < <(git ls-files 'src/*.cpp' 'tools/*.cpp' tests/support/scripted_console.cpp | grep -v '_test\.cpp$')
  # The fuzz targets are outside the build's compile database.
  inline=(fuzz/*.cpp)
  mapfile -t formatted < <(git ls-files '*.cpp' '*.h')
fi
all=("${in_database[@]}" "${inline[@]}")

echo "cppcheck: ${#all[@]} files"
cppcheck --quiet --enable=warning,performance,portability --std=c++20 --language=c++ \
  --error-exitcode=1 --inline-suppr -I src -I tools -I tests/support "${all[@]}" 2>&1 || status=1

echo "clang-tidy: ${#all[@]} files"
((${#in_database[@]} == 0)) || tidy -p "$build" "${in_database[@]}"
for f in "${inline[@]}"; do tidy "$f" "${inline_flags[@]}"; done
echo "clang-format: ${#formatted[@]} files"
clang-format --style="file:$PWD/.clang-format" --dry-run --Werror "${formatted[@]}" 2>&1 || status=1
((status == 0)) && echo "no findings"
exit "$status"
