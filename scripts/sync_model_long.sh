#!/usr/bin/env bash
# The long run of the randomised two-device sync test: SEEDS seeds from FIRST, OPS operations
# each, split over JOBS processes. Prints each process's figures and every failing seed with
# its shortest failing operation list (set TAVEMO_SYNC_SHRINK=0 to skip the shrinking).
#   scripts/sync_model_long.sh [build dir] ; FIRST=1 SEEDS=2000 OPS=200 JOBS=4 by default
set -euo pipefail
build=${1:-build}
first=${FIRST:-1}
seeds=${SEEDS:-2000}
ops=${OPS:-200}
jobs=${JOBS:-4}
out=$(mktemp -d)
per=$(( (seeds + jobs - 1) / jobs ))
for ((j = 0; j < jobs; ++j)); do
  start=$(( first + j * per ))
  count=$(( per < first + seeds - start ? per : first + seeds - start ))
  (( count > 0 )) || continue
  TAVEMO_SYNC_SEEDS="$start,$count" TAVEMO_SYNC_OPS="$ops" \
    "$build/tests/sync/test_sync" --gtest_filter='SyncModelLongRun.*' >"$out/$j.log" 2>&1 &
done
status=0
wait || status=$?
grep -h -E '^(seeds |failing seeds )' "$out"/*.log
grep -h -A1000 -E '^seed [0-9]+ ' "$out"/*.log | grep -v -E '^\[|^$|Failure$|^/' || true
echo "logs in $out"
exit $status
