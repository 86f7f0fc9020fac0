#!/usr/bin/env bash
# Builds everything and runs every test: the full build in build/, then the core alone (no Qt)
# with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/. Exits non-zero on any failure.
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
if kiv_configure build-asan -DKIV_GUI=OFF -DKIV_SANITIZE=ON -DKIV_BENCH=OFF && kiv_build build-asan; then
  kiv_log "Tests (build-asan/), after $((SECONDS - start)) s"
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    ctest --test-dir build-asan --output-on-failure -j "$(kiv_jobs)" --timeout 180 || status=1
else
  echo "Sanitizer build failed." >&2
  status=1
fi

kiv_log "Done in $((SECONDS - start)) s: $([[ $status -eq 0 ]] && echo 'all tests passed' || echo 'FAILURES')"
exit $status
