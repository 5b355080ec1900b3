#!/usr/bin/env bash
# Recording throughput of the recorder against the two-core bound, and the
# peak memory of recording a 5 MB book.
#
#   bench/run_recorder_bench.sh [--no-memory | --memory-only]
#       [--voices "espeak rhvoice"] [--texts "100k 600k"] [--minutes "0 10"]
#
# For each voice and text, in the same run: the book spoken alone on one
# thread into a file (CPU seconds of synthesis), lame alone on that audio
# (CPU seconds of encoding), so the bound on two cores is
#   (synthesis CPU + lame CPU) / 2;
# then the recorder at each part length, its wall-clock time, and the
# ratio bound / recorder time (1.0: the recorder does the work in the time
# the cores need for it). Goals: RHVoice >= 0.9, espeak-ng >= 0.95. The
# machine may be shared: each line carries the load average beside it, and
# the recorder's CPU seconds against the work's tell its overhead whatever
# else runs (the wall-clock ratio only means something on a quiet machine).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
. bench/corpus.sh
[ -d "$VILMERU_CORPUS/books" ] || { echo "no corpus: set VILMERU_CORPUS" >&2; exit 1; }
corpus=$VILMERU_CORPUS/books
bench=$build/bench/bench_recorder
[ -x "$bench" ] || { echo "build first: scripts/build.sh" >&2; exit 1; }
mode=
voices="espeak rhvoice"
texts="100k 600k"
minutes="0 10"
while [ $# -gt 0 ]; do
    case $1 in
        --no-memory | --memory-only) mode=$1; shift ;;
        --voices) voices=$2; shift 2 ;;
        --texts) texts=$2; shift 2 ;;
        --minutes) minutes=$2; shift 2 ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Text files cut at line ends from the corpus.
head -c 100000 "$corpus/pushkin_kapitanskaya_dochka.utf8.txt" > "$work/100k.txt"
head -c 20000 "$corpus/pushkin_kapitanskaya_dochka.utf8.txt" > "$work/20k.txt" # a quick look
head -c 600000 "$corpus/tolstoy_anna_karenina.utf8.txt" > "$work/600k.txt"

load() { cut -d' ' -f1-3 /proc/loadavg; }
field() { awk -v k="$1:" '$1 == k {print $2}' "$2"; }

bound_case() { # voice text
    local voice=$1 text=$2
    echo "== $voice, $text text (load $(load))"
    "$bench" --voice "$voice" --text "$work/$text.txt" --synthesis-only "$work/speech.wav" > "$work/synth.txt"
    local synth audio
    synth=$(field synthesis_cpu_seconds "$work/synth.txt")
    audio=$(field audio_seconds "$work/synth.txt")
    /usr/bin/time -f '%U %S' -o "$work/lame.time" lame --quiet -b64 -h "$work/speech.wav" "$work/lame.mp3"
    rm -f "$work/speech.wav" "$work/lame.mp3"
    local user sys encode bound
    read -r user sys < "$work/lame.time"
    encode=$(echo "$user + $sys" | bc -l)
    bound=$(echo "($synth + $encode) / 2" | bc -l)
    printf '%s: %.0f s of audio; synthesis alone %.2f CPU s, lame alone %.2f CPU s, bound on two cores %.2f s (load %s)\n' \
        "$voice" "$audio" "$synth" "$encode" "$bound" "$(load)"
    for m in $minutes; do
        rm -rf "$work/out"
        "$bench" --voice "$voice" --text "$work/$text.txt" --minutes "$m" --out "$work/out" > "$work/ours.txt"
        local wall
        wall=$(field wall_seconds "$work/ours.txt")
        local cpu
        cpu=$(field cpu_seconds "$work/ours.txt")
        printf '%s, %s, part length %s: recorder %.2f s (%s; peak %s MB), bound %.2f s, ratio %.3f (load %s)\n' \
            "$voice" "$text" "$m" "$wall" "$(grep '^voice:' "$work/ours.txt" | cut -d' ' -f2-)" \
            "$(field peak_rss_mb "$work/ours.txt")" "$bound" "$(echo "$bound / $wall" | bc -l)" "$(load)"
        # What a busy machine leaves alone: the CPU the recorder spent
        # against the work itself (1.0: nothing spent beyond it).
        printf '  recorder CPU %.2f s against synthesis + lame %.2f s: %.3f\n' "$cpu" \
            "$(echo "2 * $bound" | bc -l)" "$(echo "2 * $bound / $cpu" | bc -l)"
    done
}

if [ "$mode" != "--memory-only" ]; then
    for voice in $voices; do
        for text in $texts; do
            bound_case "$voice" "$text"
        done
    done
fi

if [ "$mode" != "--no-memory" ]; then
    cat "$corpus"/tolstoy_anna_karenina.utf8.txt "$corpus"/tolstoy_voina_i_mir_tom1.utf8.txt \
        "$corpus"/pushkin_kapitanskaya_dochka.utf8.txt | head -c 5000000 > "$work/5m.txt"
    # espeak-ng only: RHVoice would speak the 5 MB book for about two CPU
    # hours; its workers' memory is bounded by the batches ahead, not by the
    # book, and its peak is printed with each recorder line above.
    echo "== 5 MB book, espeak, part length 10: peak memory (goal < 300 MB; load $(load))"
    rm -rf "$work/out"
    /usr/bin/time -f 'max_rss_kb (time -v): %M' "$bench" --voice espeak --text "$work/5m.txt" --minutes 10 \
        --out "$work/out" | grep -E '^(peak_rss|audio_seconds|wall)'
fi
