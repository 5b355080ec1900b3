#!/usr/bin/env bash
# Text source benchmarks, each side by side with an outside reference in the
# same run, printed as ratios (ours / reference; below 1 means faster):
#   1. a PDF book of 500+ pages against pdftotext (must not be slower);
#   2. DOCX, ODT and EPUB books against pandoc -t plain (must be faster);
#   3. opening a 10 MB cp1251 book against QPlainTextEdit::setPlainText alone
#      (at most 1.5), and the memory the open takes (under 10x the file).
# Wall-clock time of whole processes, best of REPEAT alternating runs
# (default 3). The machine's load shows in the figures: run it on a quiet one.
# Usage: bench/run_text_bench.sh [BUILD_DIR]   (needs poppler-utils, pandoc)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${BUILD_DIR:-build}}
repeat=${REPEAT:-3}
. bench/corpus.sh
corpus=$VILMERU_CORPUS
[ -d "$corpus" ] || { echo "no corpus: set VILMERU_CORPUS" >&2; exit 1; }
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
extract="$build/bench/bench_extraction"
for tool in pdftotext pandoc "$extract" "$build/bench/bench_open_book"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Runs the two commands of a comparison alternately, so that a change in the
# machine's load hits both alike. Prints the best wall-clock time of each and
# the best CPU time (user + system) of each, in ms: "ours ref ours-cpu ref-cpu".
TIMEFORMAT="%3R %3U %3S"
run_ms() { # command... -> "wall-ms cpu-ms"
    local out
    out=$( { time "$@" >/dev/null 2>&1; } 2>&1 )
    awk '{ printf "%d %d\n", $1 * 1000, ($2 + $3) * 1000 }' <<<"$out"
}
best_pair() { # ours-command... -- reference-command...
    local ours=() ref=() seen=0 a
    for a in "$@"; do
        if [ "$a" = "--" ]; then seen=1; elif [ $seen = 0 ]; then ours+=("$a"); else ref+=("$a"); fi
    done
    local wo="" wr="" co="" cr="" w c i side
    for i in $(seq "$repeat"); do
        # Who goes first changes every round.
        for side in $([ $((i % 2)) = 1 ] && echo "ours ref" || echo "ref ours"); do
            if [ "$side" = ours ]; then
                read -r w c < <(run_ms "${ours[@]}")
                if [ -z "$wo" ] || [ "$w" -lt "$wo" ]; then wo=$w; fi
                if [ -z "$co" ] || [ "$c" -lt "$co" ]; then co=$c; fi
            else
                read -r w c < <(run_ms "${ref[@]}")
                if [ -z "$wr" ] || [ "$w" -lt "$wr" ]; then wr=$w; fi
                if [ -z "$cr" ] || [ "$c" -lt "$cr" ]; then cr=$c; fi
            fi
        done
    done
    echo "$wo $wr $co $cr"
}

compare() { # label "ours ref ours-cpu ref-cpu" reference-name
    local o r oc rc
    read -r o r oc rc <<<"$2"
    awk -v l="$1" -v o="$o" -v r="$r" -v oc="$oc" -v rc="$rc" -v n="$3" \
        'BEGIN { printf "%-40s ours %5d ms  %-9s %5d ms  ratio %.2f   (CPU %d / %d ms, ratio %.2f)\n",
                 l, o, n, r, o / (r > 0 ? r : 1), oc, rc, oc / (rc > 0 ? rc : 1) }'
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)"
echo "== 1. PDF extraction against pdftotext"
pdf="$corpus/documents/derived/derived_tolstoy_anna_karenina.pdf"
empty="$corpus/documents/derived/derived_empty.pdf"
big=$(best_pair "$extract" "$pdf" -- pdftotext "$pdf" -)
compare "$(basename "$pdf")" "$big" pdftotext
# The benchmark binary links the whole program (widgets, multimedia, speech),
# which the running program has loaded long before it extracts anything. A
# one-page empty PDF gives each side's start-up; without it, the figures
# compare the extraction itself.
if [ -f "$empty" ]; then
    small=$(best_pair "$extract" "$empty" -- pdftotext "$empty" -)
    compare "  without start-up (empty PDF: $(cut -d' ' -f1 <<<"$small")/$(cut -d' ' -f2 <<<"$small") ms)" \
        "$(paste -d' ' <(tr ' ' '\n' <<<"$big") <(tr ' ' '\n' <<<"$small") | awk '{ printf "%d ", $1 - $2 }')" pdftotext
fi

echo "== 2. DOCX / ODT / EPUB against pandoc -t plain"
docx="$corpus/documents/derived/derived_pushkin_kapitanskaya_dochka.docx"
pandoc "$docx" -o "$tmp/kapitanskaya_dochka.odt"
pandoc "$docx" -o "$tmp/kapitanskaya_dochka.epub" --metadata title="Капитанская дочка"
for doc in "$docx" "$tmp/kapitanskaya_dochka.odt" "$tmp/kapitanskaya_dochka.epub" \
           "$corpus/documents/epub/ebookreader_mayakovskiy-opf2.epub"; do
    compare "$(basename "$doc")" "$(best_pair "$extract" "$doc" -- pandoc -t plain "$doc")" pandoc
done

echo "== 3. Opening a 10 MB cp1251 book"
"$build/bench/bench_open_book" --repeat "$repeat" 2>/dev/null
