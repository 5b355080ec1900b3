#!/usr/bin/env bash
# Recording throughput of the recorder's pipeline against the plain
#   espeak-ng -v ru -f TEXT --stdout | lame -b64 -h - OUT.mp3
# on the same text in the same run, and the peak memory of recording a
# 5 MB book. Prints the figures and the ratios.
#
#   bench/run_recorder_bench.sh [--no-memory | --memory-only] [--rounds N]
#
# The machine may be shared, so each case runs the reference, the physical
# limit (every core running lame on the reference's audio) and the recorder
# one after the other N times (3 by default) and gives every round's ratios
# and their medians.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
. bench/corpus.sh
[ -d "$VILMERU_CORPUS/books" ] || { echo "no corpus: set VILMERU_CORPUS" >&2; exit 1; }
corpus=$VILMERU_CORPUS/books
bench=$build/bench/bench_recorder
[ -x "$bench" ] || { echo "build first: scripts/build.sh" >&2; exit 1; }
mode=${1:-}
rounds=3
[ "${1:-}" = "--rounds" ] && { mode=; rounds=$2; }
[ "${2:-}" = "--rounds" ] && rounds=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Text files cut at line ends from the corpus.
head -c 100000 "$corpus/pushkin_kapitanskaya_dochka.utf8.txt" > "$work/100k.txt"
head -c 600000 "$corpus/tolstoy_anna_karenina.utf8.txt" > "$work/600k.txt"

seconds_of() { # decoded length of an MP3
    lame --quiet --decode "$1" "$work/decoded.wav"
    soxi -D "$work/decoded.wav"
}

reference() { # text -> "audio_seconds wall_seconds"
    /usr/bin/time -f '%e %U %S' -o "$work/ref.time" \
        sh -c 'espeak-ng -v ru -f "$1" --stdout | lame --quiet -b64 -h - "$2"' sh "$1" "$work/ref.mp3"
    read -r wall user sys < "$work/ref.time"
    printf 'reference cpu_seconds: %.2f\n' "$(echo "$user + $sys" | bc -l)" >&2
    echo "$(seconds_of "$work/ref.mp3") $wall"
}

ours() { # text minutes [encoders] -> "audio_seconds wall_seconds" (and the full report on stderr)
    rm -rf "$work/out"
    "$bench" --text "$1" --minutes "$2" --encoders "${3:-every-core}" --out "$work/out" > "$work/ours.txt"
    cat "$work/ours.txt" >&2
    echo "$(awk '/^audio_seconds/{print $2}' "$work/ours.txt") $(awk '/^wall_seconds/{print $2}' "$work/ours.txt")"
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

compare() { # label text minutes goal
    echo "== $1"
    local ratios=() bounds=() rt ot lt
    for round in $(seq "$rounds"); do
        echo "round $round, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
        read -r ra rw < <(reference "$2")
        read -r la lw < <(limit)
        read -r oa ow < <(ours "$2" "$3")
        rt=$(echo "$ra / $rw" | bc -l)
        lt=$(echo "$la / $lw" | bc -l)
        ot=$(echo "$oa / $ow" | bc -l)
        ratios+=("$(echo "$ot / $rt" | bc -l)")
        bounds+=("$(echo "$ot / $lt" | bc -l)")
        printf 'reference: %.0f s audio in %.2f s = %.1f audio s per s\n' "$ra" "$rw" "$rt"
        printf 'limit (every core encoding the reference audio): %.1f audio s per s = %.2f of the reference\n' \
            "$lt" "$(echo "$lt / $rt" | bc -l)"
        printf 'recorder:  %.0f s audio in %.2f s = %.1f audio s per s\n' "$oa" "$ow" "$ot"
        printf 'round %s: recorder / reference %.2f, recorder / limit %.2f\n' "$round" "${ratios[-1]}" "${bounds[-1]}"
    done
    # Once, beside the last round: a single lame per part.
    read -r sa sw < <(ours "$2" "$3" one)
    local st
    st=$(echo "$sa / $sw" | bc -l)
    printf 'one lame a part: %.0f s audio in %.2f s = %.1f audio s per s (%.2f of the last reference)\n' \
        "$sa" "$sw" "$st" "$(echo "$st / $rt" | bc -l)"
    printf 'recorder / reference: %s; median %.2f (goal >= %s)\n' "$(printf '%.2f ' "${ratios[@]}")" \
        "$(printf '%s\n' "${ratios[@]}" | median)" "$4"
    printf 'recorder / limit: %s; median %.2f\n' "$(printf '%.2f ' "${bounds[@]}")" \
        "$(printf '%s\n' "${bounds[@]}" | median)"
    echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
}

# The physical limit: the reference's audio, already spoken, cut into one
# piece per core and encoded by that many lame processes at once.
limit() { # -> "audio_seconds wall_seconds" of the last reference
    local cores bytes piece
    cores=$(nproc)
    lame --quiet --decode "$work/ref.mp3" "$work/limit.wav"
    tail -c +45 "$work/limit.wav" > "$work/limit.raw"
    bytes=$(stat -c %s "$work/limit.raw")
    piece=$(( (bytes / cores + 1) & ~1 ))
    split -b "$piece" -d "$work/limit.raw" "$work/limit.part."
    local start end
    start=$(date +%s.%N)
    for f in "$work"/limit.part.*; do
        lame --quiet -r -s 22.05 --bitwidth 16 --signed --little-endian -m m -b64 -h "$f" "$f.mp3" &
    done
    wait
    end=$(date +%s.%N)
    rm -f "$work"/limit.part.*
    echo "$(echo "$bytes / 2 / 22050" | bc -l) $(echo "$end - $start" | bc -l)"
}

if [ "$mode" != "--memory-only" ]; then
    compare "100 KB text, one part" "$work/100k.txt" 0 1.7
    compare "600 KB book, parts of 10 minutes" "$work/600k.txt" 10 1.7
fi

if [ "$mode" != "--no-memory" ]; then
    echo "== 5 MB book, part length 10: peak memory (goal < 300 MB)"
    cat "$corpus"/tolstoy_anna_karenina.utf8.txt "$corpus"/tolstoy_voina_i_mir_tom1.utf8.txt \
        "$corpus"/pushkin_kapitanskaya_dochka.utf8.txt | head -c 5000000 > "$work/5m.txt"
    rm -rf "$work/out"
    /usr/bin/time -f 'max_rss_kb (time -v): %M' "$bench" --text "$work/5m.txt" --minutes 10 --out "$work/out"
fi
