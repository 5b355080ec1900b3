#!/usr/bin/env bash
# Dictionary and rule timings beside outside tools doing the same job on the
# same files in the same run; prints each figure and the ratio. Ours and the
# reference take turns, so that other work on the machine slows both alike.
#   bench/run_dict_rules_bench.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench="$build/bench/bench_dict_rules"
[ -x "$bench" ] || { echo "build first: $bench is missing" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing: scripts/install-deps.sh --bench" >&2; exit 1; }

export QT_QPA_PLATFORM=offscreen
. bench/corpus.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$bench" prepare "$work"

# CPU time by default: the machine may be busy with other work, which makes
# wall-clock figures of long runs grow more than those of short ones.
# BENCH_CLOCK=wall measures wall-clock time instead.
export BENCH_CLOCK=${BENCH_CLOCK:-cpu}
echo "clock: $BENCH_CLOCK; load average: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
seconds() { # seconds of a shell command on the same clock (CPU: user + system of all its processes)
    local out
    out=$( { /usr/bin/time -f "%e %U %S" bash -c "$1" >/dev/null; } 2>&1 | tail -1)
    if [ "$BENCH_CLOCK" = cpu ]; then
        echo "$out" | awk '{ print $2 + $3 }'
    else
        echo "$out" | awk '{ print $1 }'
    fi
}
min() { if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc -l)" = 1 ]; then echo "$2"; else echo "$1"; fi; }
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
verdict() { [ "$(echo "$1 <= $2" | bc -l)" = 1 ] && echo ok || echo OVER; }
f4() { printf '%.4f' "$1"; }

echo "== word analysis (5 MB = 5,000,000 characters; the corpus novel repeated) =="
read -r w5 w10 distinct < <("$bench" words "$work/book5.cp1251.txt" "$work/book10.cp1251.txt")
echo "analyseWords 5 MB: ${w5}s ($distinct distinct words); 10 MB: ${w10}s; 10/5 = $(ratio "$w10" "$w5") (limit 2.2: $(verdict "$(ratio "$w10" "$w5")" 2.2))"
# The classic word-frequency pipeline on the same cp1251 bytes.
ref="LC_ALL=C tr -cs 'A-Za-z\\300-\\377\\250\\270' '\\n' < '$work/book5.cp1251.txt' \
     | LC_ALL=C tr 'A-Z\\300-\\337\\250' 'a-z\\340-\\377\\270' | LC_ALL=C sort | LC_ALL=C uniq -c"
ours="" theirs=""
for _ in 1 2 3; do
    read -r t _ < <(BENCH_RUNS=1 "$bench" words "$work/book5.cp1251.txt"); ours=$(min "$ours" "$t")
    theirs=$(min "$theirs" "$(seconds "$ref")")
done
echo "by turns, 5 MB: ours $(f4 "$ours")s, tr -cs | tr | sort | uniq -c $(f4 "$theirs")s; ours/theirs = $(ratio "$ours" "$theirs") (limit 1.5: $(verdict "$(ratio "$ours" "$theirs")" 1.5))"

echo "== ReplaceAllIgnoringCase (\"что\" -> \"ЧТО-ТО\") =="
read -r r5 r10 < <("$bench" replace "$work/book5.cp1251.txt" "$work/book10.cp1251.txt")
echo "5 MB: ${r5}s; 10 MB: ${r10}s; 10/5 = $(ratio "$r10" "$r5") (limit 2.2: $(verdict "$(ratio "$r10" "$r5")" 2.2))"

echo "== 50 rules on 5 MB, against sed -f with the same 50 s/X/Y/gI (by turns) =="
sed_cmd="LC_ALL=C.UTF-8 sed -f '$work/rules.sed' '$work/book5.utf8.txt' > '$work/sed.out'"
t_sed="" t_core="" t_win=""
for _ in 1 2 3; do
    t_sed=$(min "$t_sed" "$(seconds "$sed_cmd")")
    read -r t < <(BENCH_RUNS=1 "$bench" rules "$work/book5.cp1251.txt" "$work/rules.txt" "$work/core.out"); t_core=$(min "$t_core" "$t")
    read -r t < <(BENCH_RUNS=1 "$bench" rules "$work/book5.cp1251.txt" "$work/rules.txt" "$work/win.out" window); t_win=$(min "$t_win" "$t")
done
same() { cmp -s "$1" "$work/sed.out" && echo "same as sed" || echo "DIFFERS from sed"; }
echo "sed: $(f4 "$t_sed")s"
echo "rules alone: ${t_core}s, ours/sed = $(ratio "$t_core" "$t_sed") (limit 1.0: $(verdict "$(ratio "$t_core" "$t_sed")" 1.0)), result $(same "$work/core.out")"
echo "through the window (rule list, Button16, book in its text view): ${t_win}s, ours/sed = $(ratio "$t_win" "$t_sed") (limit 1.0: $(verdict "$(ratio "$t_win" "$t_sed")" 1.0)), result $(same "$work/win.out")"

echo "== dictionary: load (read + comment removal), remove repeated words, save =="
{ read -r l2 d2 s2 n2 u2; read -r l4 d4 s4 _ _; } < <("$bench" dict "$work/dict200k.txt" "$work/dict400k.txt")
echo "200k lines ($n2 after load, $u2 after removal): load ${l2}s, remove ${d2}s, save ${s2}s (limit 1 s each)"
echo "400k lines: load ${l4}s ($(ratio "$l4" "$l2")x), remove ${d4}s ($(ratio "$d4" "$d2")x), save ${s4}s ($(ratio "$s4" "$s2")x)"
{ read -r l2 d2 s2 _ _; read -r l4 d4 s4 _ _; } < <(BENCH_RUNS=3 "$bench" dict "$work/dict200k.txt" "$work/dict400k.txt" window)
echo "through the window's buttons (list of items), 200k: load ${l2}s, remove ${d2}s, save ${s2}s"
echo "400k: load ${l4}s ($(ratio "$l4" "$l2")x), remove ${d4}s ($(ratio "$d4" "$d2")x), save ${s4}s ($(ratio "$s4" "$s2")x)"
