#!/usr/bin/env bash
# Reader and speech figures: reader cost on 5 and 10 MB, sentence-by-sentence
# audio length against one call, live latency, and start-up time.
set -euo pipefail
build=${BUILD_DIR:-build}
cd "$(dirname "$0")/.."
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
if command -v pulseaudio >/dev/null && ! pulseaudio --check 2>/dev/null; then
    pulseaudio --daemonize=yes --exit-idle-time=-1 -n --load=module-native-protocol-unix \
        --load="module-null-sink sink_name=vilmeru_null" >/dev/null 2>&1 || true
fi
QT_QPA_PLATFORM=offscreen "$build/bench/bench_reader"
"$build/bench/bench_speech"
for i in 1 2 3 4 5; do
    QT_QPA_PLATFORM=offscreen "$build/bench/bench_startup"
done
