#!/usr/bin/env bash
# Runs each fuzz target for a bounded time from its checked-in seed corpus.
# Usage: fuzz/run.sh <fuzz build dir> <seconds per target> [workers]
# Every target runs even when an earlier one fails; the status is 1 if any
# did. What a target finds (crash-*, leak-*, timeout-* inputs) is kept in a
# folder of the build dir, named at the end. The session target changes
# into a scratch folder of its own, so every path given to libFuzzer is
# absolute.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=$2
workers=${3:-1}
work=$(mktemp -d /tmp/drivetab-fuzz-run-XXXXXX)
trap 'rm -rf "$work"' EXIT
findings=$(mktemp -d "$build/fuzz-findings-XXXXXX")

# Whether the folder holds anything a target found.
found() { compgen -G "$1/crash-*" >/dev/null || compgen -G "$1/leak-*" >/dev/null ||
  compgen -G "$1/timeout-*" >/dev/null; }

run() {
  local target=$1 seeds=$2; shift 2
  local out="$findings/$target"
  mkdir -p "$work/$target" "$out"
  echo "== $target: $seconds s, $workers worker(s)"
  local status=0
  if [ "$workers" -gt 1 ]; then
    (cd "$work" && "$build/$target" -jobs="$workers" -workers="$workers" \
      -max_total_time="$seconds" -artifact_prefix="$out/" "$@" \
      "$work/$target" "$seeds" >/dev/null 2>&1) || status=$?
    cat "$work"/fuzz-*.log > "$out/log" 2>/dev/null || true
    rm -f "$work"/fuzz-*.log
  else
    (cd "$work" && "$build/$target" -max_total_time="$seconds" \
      -artifact_prefix="$out/" "$@" "$work/$target" "$seeds" \
      >"$out/log" 2>&1) || status=$?
  fi
  grep -h '^Done' "$out/log" || true
  if [ "$status" -ne 0 ] || found "$out"; then
    grep -h -A30 -E 'ERROR|SUMMARY|deadly' "$out/log" | head -60
    for f in "$out"/crash-* "$out"/leak-* "$out"/timeout-*; do
      [ -f "$f" ] && { echo "finding: $f"; od -c "$f" | head -20; }
    done
    echo "FAIL: $target"
    return 1
  fi
  rm -rf "$out"
}

status=0
run session_fuzz "$here/corpus/session" -max_len=512 -dict="$here/session.dict" -timeout=10 || status=1
run key_decoder_fuzz "$here/corpus/key_decoder" -max_len=256 -timeout=10 || status=1
run hex_reader_fuzz "$here/corpus/hex_reader" -max_len=140000 -dict="$here/hex_reader.dict" -timeout=10 || status=1
if [ "$status" -ne 0 ]; then
  echo "fuzzing FAILED; findings and logs kept in $findings"
  exit 1
fi
rmdir "$findings"
echo "fuzzing passed"
