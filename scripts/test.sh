#!/usr/bin/env bash
# Builds everything and runs every test: the full build in build/, then the core alone (no Qt)
# with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/, then, when clang is
# installed, each fuzz target with libFuzzer for a bounded number of inputs (KIV_FUZZ_RUNS,
# 20,000 by default) in build-fuzz/. Exits non-zero on any failure.
# No single test may take more than three minutes, even under the sanitizers, so a hanging test
# cannot eat the time of the whole run.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/common.sh

kiv_ensure_packages || exit 1
start=$SECONDS
status=0

kiv_log "Full build (build/)"
if kiv_configure build && kiv_build build; then
  kiv_log "Tests (build/), after $((SECONDS - start)) s"
  ctest --test-dir build --output-on-failure -j "$(kiv_jobs)" --timeout 180 || status=1
else
  echo "Full build failed." >&2
  status=1
fi

kiv_log "Core without Qt, with sanitizers (build-asan/)"
# -O1 with line tables only: the sanitizers' usual level, and half the build time of -O2 -g.
if kiv_configure build-asan -DKIV_GUI=OFF -DKIV_SANITIZE=ON -DKIV_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" && kiv_build build-asan; then
  kiv_log "Tests (build-asan/), after $((SECONDS - start)) s"
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    ctest --test-dir build-asan --output-on-failure -j "$(kiv_jobs)" --timeout 180 || status=1
else
  echo "Sanitizer build failed." >&2
  status=1
fi

# The fuzz targets already ran above as tests over their corpora. With clang they also run
# coverage-guided for a bounded number of inputs each, so every change is fuzzed a little.
if command -v clang++ >/dev/null 2>&1; then
  kiv_log "Fuzzing with libFuzzer (build-fuzz/), after $((SECONDS - start)) s"
  targets=()
  for src in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
  if CC=clang CXX=clang++ kiv_configure build-fuzz -DKIV_LIBFUZZER=ON -DKIV_GUI=OFF -DKIV_BENCH=OFF &&
    kiv_build build-fuzz "${targets[@]}"; then
    mkdir -p build-fuzz/artifacts
    for name in "${targets[@]}"; do
      found=$(mktemp -d)
      # New inputs go to a scratch folder: the corpus in the repository stays as it is.
      if ASAN_OPTIONS=detect_leaks=1 ./build-fuzz/tests/"$name" -runs="${KIV_FUZZ_RUNS:-20000}" -max_len=16384 \
        -timeout=20 -max_total_time=120 -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/"$name"- \
        "$found" tests/fuzz/corpus/"$name" >build-fuzz/"$name".log 2>&1; then
        echo "$name: $(grep -m1 'stat::number_of_executed_units' build-fuzz/"$name".log | awk '{print $2}') inputs, no fault"
      else
        echo "$name: FAULT, see build-fuzz/$name.log and build-fuzz/artifacts/" >&2
        tail -40 build-fuzz/"$name".log >&2
        status=1
      fi
      rm -rf "$found"
    done
  else
    echo "Fuzz build failed." >&2
    status=1
  fi
else
  kiv_log "clang++ not found: the fuzz targets ran only as tests over their corpora"
fi

kiv_log "Done in $((SECONDS - start)) s: $([[ $status -eq 0 ]] && echo 'all tests passed' || echo 'FAILURES')"
exit $status
