#!/usr/bin/env bash
# Builds the suite with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/
# and runs it. Any report fails the run. The font stack (fontconfig, Pango, GLib) keeps
# caches for the process's life that LeakSanitizer would call leaks: scripts/lsan.supp
# names them and nothing else.
#   scripts/sanitize.sh [ctest arguments…]     e.g. scripts/sanitize.sh -R Dao
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/pgcluster.sh
tavemo_install_packages

jobs="${TAVEMO_JOBS:-4}"
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
if [ ! -f build-sanitize/build.ninja ]; then
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVEMO_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
fi
# The build runs its own generators (database, pictures, content check) sanitized too.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
cmake --build build-sanitize -j "$jobs" -- --quiet

# The server's tests on PostgreSQL as well, on a cluster of their own removed at the end.
trap tavemo_pg_stop EXIT
tavemo_pg_start || echo "TAVEMO_TEST_POSTGRES not set: the PostgreSQL runs are skipped"
cd build-sanitize
# Two kinds of tests run apart, with those options changed and every other check on:
# - the window tests go through SDL, X11, D-Bus and the GL driver, which keep state for the
#   process's life in libraries built without frame pointers; their leak reports cannot be
#   told apart from ours by a suppression, so the leak check is off for them;
# - tests that measure a process's memory would measure ASan's quarantine of freed blocks
#   and its heap-allocated stack frames, so both are off for them.
shell_tests="^WindowShell"
memory_tests="LeaveTheServersMemoryAsItWas|ServerAttackTest"
status=0
ctest -j "$jobs" --output-on-failure --timeout 900 -E "$shell_tests|$memory_tests" "$@" || status=1
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
  ctest -j "$jobs" --output-on-failure --timeout 900 -R "$shell_tests" "$@" || status=1
ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=0:detect_stack_use_after_return=0" \
  ctest -j "$jobs" --output-on-failure --timeout 900 -R "$memory_tests" "$@" || status=1
exit $status
