# Shared by the shell tests: counting failures, the closing summary, and
# skips that CTest counts as skips (status 77). Under CI=true a missing
# prerequisite is a failure instead, so CI cannot pass without running it.
FAILURES=0

fail() {
    echo "FAIL: $*"
    FAILURES=$((FAILURES + 1))
}

# skip <why>: this test cannot run on this machine.
skip() {
    if [[ ${CI:-} == true ]]; then
        echo "FAIL: $* (CI must have it)"
        exit 1
    fi
    echo "SKIPPED: $*"
    exit 77
}

# require <command> <Debian package>: skip unless the command is there.
require() {
    command -v "$1" >/dev/null 2>&1 || skip "$1 is not installed (Debian package $2)"
}

# summary <what>: ends the test, failed when any check failed.
summary() {
    if ((FAILURES > 0)); then
        echo "$FAILURES $1 check(s) failed"
        exit 1
    fi
    echo "$1 checks passed"
    exit 0
}
