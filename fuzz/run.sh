#!/usr/bin/env bash
# Runs each fuzz target for a bounded time from its checked-in seed corpus.
# Usage: fuzz/run.sh <fuzz build dir> <seconds per target> [workers]
# The session target changes into a scratch folder of its own, so every path
# given to libFuzzer is absolute.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=$2
workers=${3:-1}
work=$(mktemp -d /tmp/drivetab-fuzz-run-XXXXXX)
trap 'rm -rf "$work"' EXIT

run() {
  local target=$1 seeds=$2; shift 2
  mkdir -p "$work/$target"
  echo "== $target: $seconds s, $workers worker(s)"
  local status=0
  if [ "$workers" -gt 1 ]; then
    (cd "$work" && "$build/fuzz/$target" -jobs="$workers" -workers="$workers" \
      -max_total_time="$seconds" -artifact_prefix="$work/" "$@" \
      "$work/$target" "$seeds" >/dev/null 2>&1) || status=$?
    cat "$work"/fuzz-*.log > "$work/$target.log" 2>/dev/null || true
    rm -f "$work"/fuzz-*.log
  else
    (cd "$work" && "$build/fuzz/$target" -max_total_time="$seconds" \
      -artifact_prefix="$work/" "$@" "$work/$target" "$seeds" \
      >"$work/$target.log" 2>&1) || status=$?
  fi
  grep -h '^Done' "$work/$target.log" || true
  if [ "$status" -ne 0 ] || ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* >/dev/null 2>&1; then
    grep -h -A30 -E 'ERROR|SUMMARY|deadly' "$work/$target.log" | head -60
    for f in "$work"/crash-* "$work"/leak-* "$work"/timeout-*; do
      [ -f "$f" ] && { echo "finding: $f"; od -c "$f" | head -20; }
    done
    echo "FAIL: $target"
    return 1
  fi
}

run session_fuzz "$here/corpus/session" -max_len=512 -dict="$here/session.dict" -timeout=10
run key_decoder_fuzz "$here/corpus/key_decoder" -max_len=256 -timeout=10
echo "fuzzing passed"
