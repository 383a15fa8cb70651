#!/bin/bash
# The build's lists in CMakeLists.txt name every file they should: each C++
# source under src/, tests/, tools/ and fuzz/ is compiled by some target
# (bench/, built only on request, is named in CMakeLists.txt), each shell
# test in tests/ is a CTest test, and each Python test has a shell test of
# its name that starts it. A file left out would not be built or run.
#
# usage: build_lists_test.sh <drivetab binary> <build dir holding the samples>
set -u

. "$(dirname "$0")/lib.sh"
require cmake cmake
require ctest cmake

SOURCE=$(realpath "$(dirname "$0")/..")
# The shell files in tests/ that are helpers, not tests.
SHELL_HELPERS=(lib.sh)

make_work
# The lists as this source's own configure makes them, with every file it
# compiles written down.
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$BUILD/CMakeCache.txt" 2>/dev/null)
if ! cmake -S "$SOURCE" -B "$WORK/build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    ${compiler:+"-DCMAKE_CXX_COMPILER=$compiler"} >"$WORK/configure.log" 2>&1; then
    cat "$WORK/configure.log"
    echo "FAIL: configuring $SOURCE"
    exit 1
fi
grep -o '"file": "[^"]*"' "$WORK/build/compile_commands.json" | sed 's/^"file": "//; s/"$//' |
    sort -u >"$WORK/compiled"
ctest --test-dir "$WORK/build" -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort -u >"$WORK/tests"
[[ -s $WORK/compiled && -s $WORK/tests ]] || fail "no compiled files or no tests found in the build"

while IFS= read -r file; do
    case $file in
        bench/*) grep -qF "$file" "$SOURCE/CMakeLists.txt" || fail "$file is not named in CMakeLists.txt" ;;
        *) grep -qxF "$SOURCE/$file" "$WORK/compiled" || fail "$file is compiled by no target" ;;
    esac
done < <(cd "$SOURCE" && find src tests tools fuzz bench -name '*.cpp' | sort)

for script in "$SOURCE"/tests/*.sh; do
    name=$(basename "$script" .sh)
    [[ " ${SHELL_HELPERS[*]} " == *" $name.sh "* ]] && continue
    grep -qxF "$name" "$WORK/tests" || fail "tests/$name.sh is not a test of the build"
done
for script in "$SOURCE"/tests/*_test.py; do
    name=$(basename "$script" .py)
    [[ -f $SOURCE/tests/$name.sh ]] || fail "tests/$name.py has no tests/$name.sh to start it"
done

summary "build list"
