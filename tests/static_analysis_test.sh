#!/bin/bash
# The static-analysis gate fails on a finding of either analyser and passes
# a clean file: tools/static_analysis.sh run on small files, one with a
# finding only clang-tidy makes, one with a finding only cppcheck makes, one
# that does not follow .clang-format.
#
# usage: static_analysis_test.sh <drivetab binary> <build dir>
set -u
. "$(dirname "$0")/lib.sh"
require clang-tidy clang-tidy
require cppcheck cppcheck
require clang-format clang-format

GATE=$(realpath "$(dirname "$0")/../tools/static_analysis.sh")
make_work

cat >"$WORK/branch_clone.cpp" <<'CODE'
int pick(int x) {
    if (x > 0) {
        return 1;
    } else {
        return 1;
    }
}
CODE
cat >"$WORK/uninit_member.cpp" <<'CODE'
class Counter {
public:
    Counter() {}
    int value() const { return count_; }

private:
    int count_;
};
CODE
cat >"$WORK/clean.cpp" <<'CODE'
int twice(int x) { return 2 * x; }
CODE
cat >"$WORK/unformatted.cpp" <<'CODE'
int  thrice(int x) { return 3 * x; }
CODE

# gate <file> <expected status> <text the output must hold>
gate() {
    local out status
    out=$(bash "$GATE" "$WORK/build" "$WORK/$1" 2>&1)
    status=$?
    ((status == $2)) || fail "$1: status $status, expected $2"$'\n'"$out"
    [[ $out == *"$3"* ]] || fail "$1: output lacks '$3'"$'\n'"$out"
}

gate branch_clone.cpp 1 "[bugprone-branch-clone"
gate uninit_member.cpp 1 "[uninitMemberVar]"
gate unformatted.cpp 1 "[-Wclang-format-violations]"
gate clean.cpp 0 "no findings"

summary "static analysis gate"
