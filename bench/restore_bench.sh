#!/usr/bin/env bash
# Time and peak memory of a restore of a large folder against `cp -a` of the
# same folder followed by `sync -f` (a restore that says "Done" is on disk):
# the folder is one of the trees of small files that bench/scale_bench.sh
# generates and keeps in its work folder (run it once for the sizes wanted),
# restored into an empty target by restore_bench, which restores as the
# restore pane does. Each round measures both once, in an order that rotates
# from round to round; the figures are the medians over the rounds, the
# ratios the medians of the rounds' own ratios, and the peak memory of the
# largest tree is set against that of the smallest.
# Usage: bench/restore_bench.sh [--build DIR] [--work DIR] [--rounds N (>= 5)]
#                               [--sizes 10k,1m]
set -euo pipefail

build=build
work=/var/tmp/harbex-scale-bench
rounds=5
sizes=10k,1m
while [ $# -gt 0 ]; do
    case $1 in
    --build) build=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1 (see --help)" >&2; exit 2 ;;
    esac
done
[ "$rounds" -ge 5 ] 2>/dev/null || { echo "rounds: at least 5" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
cmake --build "$build" --target restore_bench > /dev/null
bench=$(readlink -f "$build/bench/restore_bench")
counts=()
for s in ${sizes//,/ }; do
    case ${s,,} in
    *k) n=$(( ${s%[kK]} * 1000 )) ;;
    *m) n=$(( ${s%[mM]} * 1000000 )) ;;
    *) n=$s ;;
    esac
    [ -e "$work/tree-$n.done" ] || { echo "no tree of $n files in $work: run bench/scale_bench.sh --sizes $s first" >&2; exit 2; }
    counts+=("$n")
done
cd "$work"
results="$work/restore-results.tsv"
: > "$results"

# Runs a command under /usr/bin/time and notes "size tool round seconds KiB
# status" in the results.
measure() {
    local n=$1 tool=$2
    shift 2
    local status=0 t0 t1 kib
    t0=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$work/time.out" "$@" > /dev/null 2> "$work/err.out" || status=$?
    t1=$(date +%s%N)
    kib=$(tail -1 "$work/time.out")
    [ "$status" -eq 0 ] || { echo "  $tool on $n files ended with status $status:" >&2; tail -3 "$work/err.out" >&2; }
    printf '%s\t%s\t%s\t%d.%09d\t%s\t%s\n' "$n" "$tool" "$round" $(((t1 - t0) / 1000000000)) \
        $(((t1 - t0) % 1000000000)) "$kib" "$status" >> "$results"
}
run_harbex() {
    rm -rf "restored-$1"; mkdir "restored-$1"; sync
    measure "$1" harbex "$bench" "$work/tree-$1" "$work/restored-$1"
    rm -rf "restored-$1"; sync
}
run_cp() {
    rm -rf "copy-$1"; sync
    measure "$1" cp sh -c 'cp -a "$1" "$2" && sync -f "$2"' sh "tree-$1" "copy-$1"
    rm -rf "copy-$1"; sync
}

for n in "${counts[@]}"; do
    tools=(run_harbex run_cp)
    for ((round = 1; round <= rounds; round++)); do
        echo "$n files, round $round of $rounds..." >&2
        for ((i = 0; i < ${#tools[@]}; i++)); do
            "${tools[$(((i + round) % ${#tools[@]}))]}" "$n"
        done
    done
done

python3 - "$results" <<'PY'
import collections, statistics, sys

runs = collections.defaultdict(dict)  # (size, tool) -> round -> (s, kib)
for line in open(sys.argv[1]):
    n, tool, rnd, s, kib, status = line.split()
    runs[(int(n), tool)][rnd] = (float(s), int(kib))

def med(key, i):
    return statistics.median(v[i] for v in runs[key].values())

def paired(a, b, i):
    return statistics.median(runs[a][r][i] / runs[b][r][i] for r in runs[a] if r in runs[b])

sizes = sorted({k[0] for k in runs})
print("\n| what | Harbex | standard tool | ratio (time, memory) |")
print("|---|---|---|---|")
for n in sizes:
    a, b = (n, "harbex"), (n, "cp")
    print(f"| restore of a folder, {n:,} files | {med(a, 0):.3f} s, {int(med(a, 1)):,} KiB "
          f"| `cp -a` + `sync -f`: {med(b, 0):.3f} s, {int(med(b, 1)):,} KiB "
          f"| {paired(a, b, 0):.2f}, {paired(a, b, 1):.1f} |")
if len(sizes) > 1:
    low, high = sizes[0], sizes[-1]
    print(f"peak memory of the restore, {high:,} files against {low:,}: "
          f"{med((high, 'harbex'), 1) / med((low, 'harbex'), 1):.2f}")
print(f"(medians of {len(next(iter(runs.values())))} rounds in rotated order; results in {sys.argv[1]})")
PY
