#!/usr/bin/env bash
# Drives the window as a screen reader user would, over the accessibility
# bus (AT-SPI), on a private X server and session bus, and reports:
#   - the round trip of three accessibility calls to the window (median),
#     idle, while a book is read aloud, while it is recorded, and after;
#   - how many accessibility events a short recording sends;
#   - the names of the count labels, the bit rate box and the playback keys,
#     where the focus is after "Извлечь", and what Pause says;
#   - what moving by chapter and sentence, F2 and the list of chapters say,
#     and that the list of chapters opens with its current chapter focused.
# With --orca it also runs an Orca screen reader of its own (never the
# user's, which it leaves alone) with a debug log, counts what Orca says
# while the book is read (none of it may be the book's text: the voice
# reads it), and shows what Orca said for "Пауза" and "Запись завершена".
# A11Y_KEEP=1 keeps the working folder (logs, Orca's debug file).
#
#   bash scripts/a11y-check.sh [--orca] [--seconds N] [--tab-stops]
#
# --tab-stops only Tabs into an empty field, the voice box and the bit rate
# box, and shows what Orca said of each.
#
# Needs a build (build/vilmeru, or $BUILD_DIR) and the packages of
# `scripts/install-deps.sh --a11y`. Exit status 1 when a check fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD_DIR:-build}
orca=0
seconds=4
probe_only=()
while [ $# -gt 0 ]; do
    case "$1" in
        --orca) orca=1 ;;
        --seconds) seconds=$2; shift ;;
        --tab-stops) probe_only=(--tab-stops) ;;
        *) echo "usage: $0 [--orca] [--seconds N] [--tab-stops]" >&2; exit 2 ;;
    esac
    shift
done
[ -x "$build/vilmeru" ] || { echo "no $build/vilmeru: build first" >&2; exit 2; }
bash scripts/install-deps.sh --a11y

work=$(mktemp -d)
pids=()
probe_orca=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    # The speech server that the check's Orca started in the check's own
    # runtime folder.
    speechd=$work/runtime/speech-dispatcher/pid/speech-dispatcher.pid
    if [ -s "$speechd" ]; then kill "$(cat "$speechd")" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    if [ -n "${A11Y_KEEP:-}" ]; then echo "kept: $work"; else rm -rf "$work" 2>/dev/null || true; fi
}
trap cleanup EXIT

# A display, a session bus of our own, and the accessibility bus on it.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 | {
    read -r address; read -r pid
    echo "export DBUS_SESSION_BUS_ADDRESS='$address'; bus_pid=$pid"; })"
pids+=("$bus_pid")
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
pids+=($!)
sleep 1
# Screen readers switch this on; Qt then serves the accessibility bus.
dbus-send --session --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# A sound server whose sink plays into nothing.
export PULSE_RUNTIME_PATH=$XDG_RUNTIME_DIR/pulse
pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n \
    --load="module-native-protocol-unix" --load="module-null-sink sink_name=vilmeru_null" \
    >"$work/pulse.log" 2>&1 &
pids+=($!)
sleep 1

if [ "$orca" = 1 ]; then
    # An Orca of the check's own, apart from any the user runs: on the
    # private buses and display above, with a home, settings and runtime
    # folder of its own. Orca looks for the user's other Orcas by name
    # (pgrep) to refuse to start beside them, and with --replace kills them
    # all; a pgrep of its own that finds none lets it start beside them and
    # touch none. It is stopped by its process id alone, as is the speech
    # server it starts in its runtime folder.
    export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
    export XDG_CACHE_HOME=$work/cache XDG_STATE_HOME=$work/state
    mkdir -p "$HOME" "$work/orca-bin"
    printf '#!/bin/sh\nexit 1\n' >"$work/orca-bin/pgrep"
    chmod +x "$work/orca-bin/pgrep"
    PATH="$work/orca-bin:$PATH" orca --debug-file="$work/orca.log" >"$work/orca.out" 2>&1 &
    pids+=($!)
    sleep 5
    probe_orca=(--orca-log "$work/orca.log")
fi

# A book long enough to be read and recorded for a while, and a document
# for "Извлечь".
/usr/bin/python3 - "$work" <<'EOF'
import sys
work = sys.argv[1]
words = ["утро", "дорога", "лес", "река", "город", "книга", "окно", "песня"]
with open(f"{work}/book.txt", "w", encoding="utf-8") as f:
    for i in range(4000):
        if i % 1000 == 0:
            f.write(("\n" if i else "") + f"Глава {i // 1000 + 1}\n\n")
        f.write(f"Предложение номер {i + 1}: {words[i % 8]} и {words[(i * 3) % 8]}. ")
        if i % 10 == 9:
            f.write("\n")
with open(f"{work}/tale.html", "w", encoding="utf-8") as f:
    f.write("<html><head><title>Сказка</title></head><body><p>Жили-были дед и баба."
            + " Была у них курочка Ряба." * 6 + "</p></body></html>")
EOF

export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
"$build/vilmeru" "$work/book.txt" >"$work/vilmeru.log" 2>&1 &
app=$!
pids+=("$app")

status=0
/usr/bin/python3 "$root/scripts/a11y_probe.py" --pid "$app" --work "$work" --seconds "$seconds" \
    "${probe_orca[@]}" "${probe_only[@]}" || status=1
uptime

if [ "$orca" = 1 ] && [ ${#probe_only[@]} -eq 0 ]; then
    # Orca works through its queue at its own pace; on a busy machine it
    # may be many seconds behind.
    for _ in $(seq 120); do
        grep -q "SPEECH OUTPUT: 'Запись завершена" "$work/orca.log" && break
        sleep 1
    done
    echo "Orca said:"
    grep -E "SPEECH OUTPUT: .*(Пауза|Стоп|Запись|Извлечено|Битрейт|Глава|Главы|предложение)" "$work/orca.log" \
        | sort | uniq -c | head -20 || { echo "  nothing of the status"; status=1; }
fi
exit $status
