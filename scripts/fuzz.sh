#!/usr/bin/env bash
# Builds one fuzzing harness with clang (libFuzzer, ASan, UBSan) in build-fuzz/ and runs it
# for SECONDS. Inputs that reach new code go to fuzz/runs/NAME (not committed), crashes,
# timeouts and memory blow-ups to fuzz/findings/NAME; the seeds in fuzz/corpus/NAME are
# read, never written. A finding does not end the run (libFuzzer's fork mode). Made to run
# in the background: nothing is read from the terminal, the log is fuzz/findings/NAME/run.log,
# and the last line printed is the run's figures.
#   scripts/fuzz.sh NAME SECONDS [libFuzzer flags ...]
#   scripts/fuzz.sh --list
# To keep an input: into fuzz/corpus/NAME once what it finds is fixed (the suite replays it),
# into fuzz/known/NAME while it is not.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--list" ]; then
  sed -n 's/^  "\([a-z_]*\):.*/\1/p' fuzz/CMakeLists.txt
  exit 0
fi
if [ $# -lt 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh NAME SECONDS [libFuzzer flags ...] | --list" >&2
  exit 2
fi
name="$1"
seconds="$2"
shift 2
if ! scripts/fuzz.sh --list | grep -qx "$name"; then
  echo "no harness named $name (scripts/fuzz.sh --list)" >&2
  exit 2
fi

jobs="${TAVEMO_JOBS:-4}"
if [ ! -f build-fuzz/build.ninja ]; then
  # Line tables only: stack traces name files and lines, and the binaries stay small.
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DTAVEMO_FUZZ=ON -DTAVEMO_BUILD_TESTS=OFF -DTAVEMO_BUILD_BENCH=OFF >/dev/null
fi
# The build's own generators run instrumented too; what they leak is no finding.
ASAN_OPTIONS=detect_leaks=0 cmake --build build-fuzz -j "$jobs" --target "fuzz_$name" -- --quiet

runs="fuzz/runs/$name"
findings="fuzz/findings/$name"
mkdir -p "$runs" "$findings"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
log="$findings/run.log"
# Tokens of the input's format, which mutation alone is slow to find.
dict=()
[ -f "fuzz/dict/$name.dict" ] && dict=(-dict="fuzz/dict/$name.dict")
status=0
nice -n 10 "build-fuzz/fuzz/fuzz_$name" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
  -artifact_prefix="$findings/" "${dict[@]}" "$@" "$runs" "fuzz/corpus/$name" </dev/null >"$log" 2>&1 || status=$?
# Fork mode's last status line: "#EXECS: cov: … exec/s: … oom/timeout/crash: O/T/C time: Ns …"
summary=$(grep -E '^#[0-9]+: ' "$log" | tail -1 || true)
echo "$name: ${summary:-no figures (see $log)}; findings: $(find "$findings" -type f ! -name run.log | wc -l)"
exit $status
