#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (or $FUZZ_BUILD_DIR)
# and runs each for $FUZZ_SECONDS (default 45) from its seed corpus in
# fuzz/corpus/<target>/; arguments name the targets (default: all).
# A crash, a sanitizer report, a leak, a hang or a broken invariant fails the
# run; the input that caused it is kept in <build dir>/fuzz-findings/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-45}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCARRIER_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/*_fuzzer.cpp; do
    name="$(basename "$source" .cpp)"
    targets+=("${name%_fuzzer}")
  done
fi

findings="$build/fuzz-findings"
mkdir -p "$findings"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
status=0
for target in "${targets[@]}"; do
  # New inputs grow a corpus in the build dir; the committed seeds stay as they are.
  corpus="$build/fuzz-corpus/$target"
  log="$build/fuzz-$target.log"
  mkdir -p "$corpus"
  echo "Fuzzing $target for ${seconds}s"
  if "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -error_exitcode=77 -artifact_prefix="$findings/$target-" -print_final_stats=1 \
       "$corpus" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
    grep -E 'stat::number_of_executed_units|DONE' "$log" | tail -n 2 || true
  else
    echo "Fuzzing $target found a fault (log: $log):" >&2
    tail -n 60 "$log" >&2
    status=1
  fi
done
exit "$status"
