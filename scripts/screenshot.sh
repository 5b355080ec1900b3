#!/usr/bin/env bash
# Makes docs/screenshot.png and docs/screenshot-dark.png (the same in a dark
# theme): the window reading a Russian book, under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
book=${1:-}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
if ! pulseaudio --check 2>/dev/null; then
    pulseaudio --daemonize=yes --exit-idle-time=-1 -n --load=module-native-protocol-unix \
        --load="module-null-sink sink_name=vilmeru_null" >/dev/null 2>&1 || true
fi
xvfb-run -a -s "-screen 0 1024x768x24" "${BUILD_DIR:-build}/vilmeru_screenshot" docs/screenshot.png $book
xvfb-run -a -s "-screen 0 1024x768x24" "${BUILD_DIR:-build}/vilmeru_screenshot" --dark docs/screenshot-dark.png $book
echo "docs/screenshot.png and docs/screenshot-dark.png written"
