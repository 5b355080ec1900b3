#!/usr/bin/env bash
# Dictionary and rule timings beside outside tools doing the same job on the
# same files in the same run; prints each figure and the ratio.
#   bench/run_dict_rules_bench.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench="$build/bench/bench_dict_rules"
[ -x "$bench" ] || { echo "build first: $bench is missing" >&2; exit 1; }

export QT_QPA_PLATFORM=offscreen
# The shared corpus sits beside the checkout, or beside the folder of worktrees.
if [ -z "${VILMERU_CORPUS:-}" ]; then
    for c in ../shared/corpus ../../shared/corpus; do
        [ -d "$c" ] && { VILMERU_CORPUS=$(cd "$c" && pwd); break; }
    done
fi
export VILMERU_CORPUS=${VILMERU_CORPUS:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$bench" prepare "$work"

# Best of five wall-clock seconds of a shell command.
best_of_five() {
    local best="" t0 t1 s
    for _ in 1 2 3 4 5; do
        t0=$(date +%s.%N)
        bash -c "$1" >/dev/null
        t1=$(date +%s.%N)
        s=$(echo "$t1 - $t0" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$s < $best" | bc -l)" = 1 ]; then best=$s; fi
    done
    printf '%.4f' "$best"
}
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
verdict() { [ "$(echo "$1 <= $2" | bc -l)" = 1 ] && echo ok || echo OVER; }

echo "== word analysis (5 MB = 5,000,000 characters; book repeated) =="
read -r w5 distinct < <("$bench" words "$work/book5.cp1251.txt")
read -r w10 _ < <("$bench" words "$work/book10.cp1251.txt")
# The classic word-frequency pipeline on the same cp1251 bytes.
ref="LC_ALL=C tr -cs 'A-Za-z\\300-\\377\\250\\270' '\\n' < '$work/book5.cp1251.txt' \
     | LC_ALL=C tr 'A-Z\\300-\\337\\250' 'a-z\\340-\\377\\270' | LC_ALL=C sort | LC_ALL=C uniq -c"
t_ref=$(best_of_five "$ref")
echo "analyseWords 5 MB: ${w5}s ($distinct distinct words); 10 MB: ${w10}s; 10/5 = $(ratio "$w10" "$w5") (limit 2.2: $(verdict "$(ratio "$w10" "$w5")" 2.2))"
echo "tr -cs | tr | sort | uniq -c 5 MB: ${t_ref}s; ours/theirs = $(ratio "$w5" "$t_ref") (limit 1.5: $(verdict "$(ratio "$w5" "$t_ref")" 1.5))"

echo "== ReplaceAllIgnoringCase (\"что\" -> \"ЧТО-ТО\") =="
read -r r5 _ < <("$bench" replace "$work/book5.cp1251.txt")
read -r r10 _ < <("$bench" replace "$work/book10.cp1251.txt")
echo "5 MB: ${r5}s; 10 MB: ${r10}s; 10/5 = $(ratio "$r10" "$r5") (limit 2.2: $(verdict "$(ratio "$r10" "$r5")" 2.2))"

echo "== 50 rules on 5 MB, against sed -f with the same 50 s/X/Y/gI =="
t_sed=$(best_of_five "LC_ALL=C.UTF-8 sed -f '$work/rules.sed' '$work/book5.utf8.txt' > '$work/sed.out'")
read -r t_core < <("$bench" rules "$work/book5.cp1251.txt" "$work/rules.txt" "$work/core.out")
read -r t_win < <("$bench" rules "$work/book5.cp1251.txt" "$work/rules.txt" "$work/win.out" window)
same() { cmp -s "$1" "$work/sed.out" && echo "same as sed" || echo "DIFFERS from sed"; }
echo "sed: ${t_sed}s"
echo "rules alone: ${t_core}s, ours/sed = $(ratio "$t_core" "$t_sed") (limit 1.0: $(verdict "$(ratio "$t_core" "$t_sed")" 1.0)), result $(same "$work/core.out")"
echo "rules with a QPlainTextEdit read and set per rule: ${t_win}s, ours/sed = $(ratio "$t_win" "$t_sed") (limit 1.0: $(verdict "$(ratio "$t_win" "$t_sed")" 1.0)), result $(same "$work/win.out")"

echo "== dictionary: load (read + comment removal), remove repeated words, save =="
read -r l2 d2 s2 n2 u2 < <("$bench" dict "$work/dict200k.txt")
read -r l4 d4 s4 n4 u4 < <("$bench" dict "$work/dict400k.txt")
echo "200k lines ($n2 after load, $u2 after removal): load ${l2}s, remove ${d2}s, save ${s2}s (limit 1 s each)"
echo "400k lines: load ${l4}s ($(ratio "$l4" "$l2")x), remove ${d4}s ($(ratio "$d4" "$d2")x), save ${s4}s ($(ratio "$s4" "$s2")x)"
