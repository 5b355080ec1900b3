#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless,
# then the core and integration tests in a sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build=${BUILD_DIR:-build}

# Playback tests want a sound server; a null sink stands in for a sound card.
if command -v pulseaudio >/dev/null; then
    export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
    chmod 700 "$XDG_RUNTIME_DIR"
    if ! pulseaudio --check 2>/dev/null; then
        pulseaudio --daemonize=yes --exit-idle-time=-1 --system=false \
            --disallow-exit -n --load="module-native-protocol-unix" \
            --load="module-null-sink sink_name=vilmeru_null" >/dev/null 2>&1 || true
    fi
fi

export QT_QPA_PLATFORM=offscreen
(cd "$build" && ctest --output-on-failure -j"$(nproc)" "$@")

# The core and its integration tests once more under the sanitizers
# (VILMERU_SANITIZE_PASS=0 leaves them out).
if [ "${VILMERU_SANITIZE_PASS:-1}" != 0 ]; then
    bash scripts/sanitize.sh
fi
