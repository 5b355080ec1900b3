#!/usr/bin/env bash
# vilmeru-record -j 2 on four books against four
#   espeak-ng -v ru --stdout | lame -b64 -h -
# pipelines run two at a time, on the same texts in the same run. Prints the
# wall times, the ratio (above 1: vilmeru-record is faster) and the load.
#
#   bench/run_cli_bench.sh [KILOBYTES_PER_BOOK]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
size_kb=${1:-40}
. bench/corpus.sh
[ -d "$VILMERU_CORPUS/books" ] || { echo "no corpus: set VILMERU_CORPUS" >&2; exit 1; }
corpus=$VILMERU_CORPUS/books
recorder=$build/vilmeru-record
[ -x "$recorder" ] || { echo "build first: cmake --build $build --target vilmeru-record" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/books" "$work/ours" "$work/ref"

# Four UTF-8 books, each cut at a line end after the first KILOBYTES.
n=0
for book in "$corpus"/*.utf8.txt; do
    n=$((n + 1))
    head -c "$((size_kb * 1024))" "$book" | sed '$d' > "$work/books/book$n.txt"
    [ "$n" -eq 4 ] && break
done
[ "$n" -eq 4 ] || { echo "the corpus has fewer than four UTF-8 books" >&2; exit 1; }

now() { date +%s.%N; }
echo "books: 4 x ${size_kb} KB; cores: $(nproc)"
echo "load before: $(cat /proc/loadavg)"

start=$(now)
ls "$work"/books/*.txt | xargs -P 2 -I{} sh -c \
    'espeak-ng -v ru -f "$1" --stdout 2>/dev/null | lame --quiet -b64 -h - "$2/$(basename "$1" .txt).mp3"' \
    sh {} "$work/ref"
ref=$(echo "$(now) - $start" | bc -l)
echo "load between: $(cat /proc/loadavg)"

start=$(now)
"$recorder" -j 2 -b 64 -o "$work/ours" "$work"/books/*.txt 2> "$work/ours.log" \
    || { cat "$work/ours.log" >&2; exit 1; }
ours=$(echo "$(now) - $start" | bc -l)
echo "load after: $(cat /proc/loadavg)"

printf 'pipelines (espeak-ng | lame, 2 at a time): %.2f s\n' "$ref"
printf 'vilmeru-record -j 2:                       %.2f s (%s parts, tagged, with playlists)\n' \
    "$ours" "$(ls "$work"/ours/*.mp3 | wc -l)"
printf 'ratio pipelines/vilmeru-record: %.2f\n' "$(echo "$ref / $ours" | bc -l)"
