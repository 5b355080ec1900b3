#!/usr/bin/env bash
# Builds the core, the command-line recorder and the core and integration
# tests with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/
# (or $ASAN_BUILD_DIR) and runs those tests there. Any report fails the test
# it comes from. Leak reports are off: Qt, fontconfig and espeak-ng keep
# their one-time allocations to the end of the process.
#   bash scripts/sanitize.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ASAN_BUILD_DIR:-build-asan}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVILMERU_SANITIZE=ON -DVILMERU_BENCH=OFF >/dev/null
targets=(vilmeru vilmeru-record) # both installed by tst_install
for test in tests/core/tst_*.cpp tests/integration/tst_*.cpp; do
    targets+=("$(basename "$test" .cpp)")
done
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j"$(nproc)" -L 'core|integration' "$@"
