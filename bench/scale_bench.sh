#!/usr/bin/env bash
# Time and peak memory of Harbex against the standard tools on trees of many
# small files (100 to 2,000 bytes each, 100 to a folder, 100 folders to a
# group), by default 100,000 and 1,000,000 of them:
#  - a first backup into an empty store, against `rsync -a` into an empty
#    mirror and `cp -a` followed by `sync -f` (a backup that says "Done" is
#    on disk; rsync's figure has no flush);
#  - a run with nothing changed (every entry compared with copy 1), against
#    `rsync -a` with nothing to do;
#  - a run with one file changed (a new generation, its other files shared
#    with copy 1), against `restic backup` of the same change into a
#    repository that already holds the tree.
# Each round measures every tool once, in an order that rotates from round to
# round, so that no tool always runs first (right after the other's writes);
# the figures are the medians over the rounds, the ratios the medians of the
# rounds' own ratios. Times and peak memory (the largest resident set of the
# tool's processes) come from /usr/bin/time (Debian package `time`). `cp -a`
# and restic are measured where they are installed.
# The trees are generated once and kept in the work folder for later runs.
#
# Usage: bench/scale_bench.sh [--build DIR] [--work DIR] [--rounds N (>= 5)]
#                             [--sizes 100k,1m] [--no-cp] [--no-restic]
#        bench/scale_bench.sh --report RESULTS.tsv...
# --sizes takes a list of file counts (10k, 100k, 1m or plain numbers,
# multiples of 100); --sizes 10k gives a quick run. The last lines printed
# are the rows of the README's performance table, in Markdown. Every run
# keeps its figures in results.tsv of the work folder; --report prints the
# table again from such files (the runs of one size are taken together).
set -euo pipefail

build=build
work=/var/tmp/harbex-scale-bench
rounds=5
sizes=100k,1m
use_cp=1
use_restic=1
report_only=()
while [ $# -gt 0 ]; do
    case $1 in
    --build) build=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --no-cp) use_cp=0; shift ;;
    --no-restic) use_restic=0; shift ;;
    --report) shift; report_only=("$@"); break ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1 (see --help)" >&2; exit 2 ;;
    esac
done
# Prints the figures of the results files given: each measurement's spread,
# then the rows of the README's table (medians, and the medians of the
# rounds' own ratios).
report() {
python3 - "$@" <<'PY'
import collections, statistics, sys

runs = collections.defaultdict(dict)  # (size, tool, what) -> round -> (s, kib)
failed = set()
for path in sys.argv[1:]:
    for line in open(path):
        n, tool, what, rnd, s, kib, status = line.split()
        runs[(int(n), tool, what)][rnd] = (float(s), int(kib))
        if status != "0":
            failed.add((int(n), tool, what))

def med(key, i):
    return statistics.median(v[i] for v in runs[key].values())

def paired(a, b, i):
    pairs = [runs[a][r][i] / runs[b][r][i] for r in runs[a] if r in runs[b] and runs[b][r][i] > 0]
    return statistics.median(pairs) if pairs else float("nan")

def sec(s):
    return f"{s:.2f}" if s >= 10 else f"{s:.3f}"

def spread(key):
    times = sorted(v[0] for v in runs[key].values())
    kib = sorted(v[1] for v in runs[key].values())
    mark = "  (a run failed)" if key in failed else ""
    return f"{sec(times[0])} / {sec(statistics.median(times))} / {sec(times[-1])} s, " \
           f"{kib[0]:,} / {int(statistics.median(kib)):,} / {kib[-1]:,} KiB{mark}"

print("\nmin / median / max of each, and the rounds measured:")
for key in sorted(runs):
    print(f"  {key[0]:>9,} files  {key[1]:<7} {key[2]:<8} {spread(key)}  ({len(runs[key])})")

rows = [
    ("first backup", "first", "rsync", "first", "`rsync -a`"),
    ("first backup", "first", "cp", "first", "`cp -a` + `sync -f`"),
    ("nothing changed", "again", "rsync", "again", "`rsync -a` with nothing to do"),
    ("one file changed: a new generation", "changed", "restic", "changed", "`restic backup`"),
]
sizes = sorted({k[0] for k in runs})
print("\n| what | Harbex | standard tool | ratio (time, memory) |")
print("|---|---|---|---|")
for n in sizes:
    for label, mine, tool, theirs, name in rows:
        a, b = (n, "harbex", mine), (n, tool, theirs)
        if a not in runs or b not in runs:
            continue
        print(f"| {label}, {n:,} files | {sec(med(a, 0))} s, {int(med(a, 1)):,} KiB "
              f"| {name}: {sec(med(b, 0))} s, {int(med(b, 1)):,} KiB "
              f"| {paired(a, b, 0):.2f}, {paired(a, b, 1):.1f} |")
if len(sizes) > 1:
    low = sizes[0]
    for n in sizes[1:]:
        for what, label in (("first", "first backup"), ("again", "nothing changed")):
            a, b = (n, "harbex", what), (low, "harbex", what)
            if a in runs and b in runs:
                print(f"peak memory of Harbex's {label}, {n:,} files against {low:,}: {med(a, 1) / med(b, 1):.2f}")
PY
}

if [ ${#report_only[@]} -gt 0 ]; then
    report "${report_only[@]}"
    exit 0
fi

[ "$rounds" -ge 5 ] 2>/dev/null || { echo "rounds: at least 5" >&2; exit 2; }
harbex=$(readlink -f "$build/src/harbex")
[ -x "$harbex" ] || { echo "no program at $build/src/harbex: build it first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
command -v rsync > /dev/null || { echo "needs rsync" >&2; exit 2; }
if [ "$use_restic" = 1 ] && ! command -v restic > /dev/null; then
    echo "restic is not installed: its figures are left out" >&2
    use_restic=0
fi

counts=()
for s in ${sizes//,/ }; do
    case ${s,,} in
    *k) n=$(( ${s%[kK]} * 1000 )) ;;
    *m) n=$(( ${s%[mM]} * 1000000 )) ;;
    *) n=$s ;;
    esac
    [ "$n" -ge 100 ] && [ $((n % 100)) -eq 0 ] || { echo "size $s: a multiple of 100 files" >&2; exit 2; }
    counts+=("$n")
done

mkdir -p "$work"
work=$(readlink -f "$work")
cd "$work"
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
export RESTIC_PASSWORD=bench RESTIC_CACHE_DIR="$work/restic-cache"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"
results="$work/results.tsv"
: > "$results"

# Writes the tree of N files into tree-N once; a tree whose generation was cut
# off is made again.
generate() {
    local n=$1
    [ -e "tree-$n.done" ] && return
    echo "generating tree-$n ($n files)..." >&2
    rm -rf "tree-$n"
    python3 - "$n" <<'PY'
import os, random, sys
n = int(sys.argv[1])
random.seed(11)
root = f"tree-{n}"
for d in range(n // 100):
    folder = f"{root}/g{d // 100:03d}/d{d:05d}"
    os.makedirs(folder, exist_ok=True)
    for f in range(100):
        fd = os.open(f"{folder}/f{f:03d}.txt", os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        os.write(fd, random.randbytes(random.randint(100, 2000)))
        os.close(fd)
PY
    sync
    touch "tree-$n.done"
}

# Runs a command under /usr/bin/time and notes "size tool what round seconds
# KiB status" in the results: the peak memory as time gives it, the wall time
# to the nanosecond (time's own has hundredths only).
measure() {
    local n=$1 tool=$2 what=$3
    shift 3
    local status=0 t0 t1 kib
    t0=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$work/time.out" "$@" > /dev/null 2> "$work/err.out" || status=$?
    t1=$(date +%s%N)
    kib=$(tail -1 "$work/time.out")
    if [ "$status" -ne 0 ]; then
        echo "  $tool $what on $n files ended with status $status:" >&2
        tail -3 "$work/err.out" >&2
    fi
    printf '%s\t%s\t%s\t%s\t%d.%09d %s\t%s\n' "$n" "$tool" "$what" "$round" $(((t1 - t0) / 1000000000)) \
        $(((t1 - t0) % 1000000000)) "$kib" "$status" >> "$results"
}

# New bytes of the same size for one file in the middle of the tree, and a
# new time.
change_one() {
    local d=$(($1 / 200))
    local file
    file=$(printf 'tree-%s/g%03d/d%05d/f042.txt' "$1" $((d / 100)) "$d")
    python3 -c "
import os, sys
p = sys.argv[1]
with open(p, 'r+b') as f:
    f.write(os.urandom(os.path.getsize(p)))
" "$file"
    touch "$file"
}

run_harbex() {
    local n=$1
    rm -rf "store-$n"; mkdir "store-$n"; sync
    measure "$n" harbex first "$harbex" /B "$work/tree-$n.hxl"
    measure "$n" harbex again "$harbex" /B "$work/tree-$n.hxl"
    change_one "$n"
    measure "$n" harbex changed "$harbex" /B "$work/tree-$n.hxl"
    sync
}
run_rsync() {
    local n=$1
    rm -rf "mirror-$n"; sync
    measure "$n" rsync first rsync -a "tree-$n/" "mirror-$n/"
    measure "$n" rsync again rsync -a "tree-$n/" "mirror-$n/"
    sync
}
run_cp() {
    local n=$1
    rm -rf "copy-$n"; sync
    measure "$n" cp first sh -c 'cp -a "$1" "$2" && sync -f "$2"' sh "tree-$n" "copy-$n"
    rm -rf "copy-$n"; sync
}
run_restic() {
    local n=$1
    change_one "$n"
    measure "$n" restic changed restic -r "restic-$n" backup --quiet "tree-$n"
    sync
}

for n in "${counts[@]}"; do
    generate "$n"
    printf 'BackupTo: %s\r\nBackages: 3\r\n%s/\r\n' "$work/store-$n" "$work/tree-$n" > "tree-$n.hxl"
    tools=(run_harbex run_rsync)
    [ "$use_cp" = 1 ] && tools+=(run_cp)
    if [ "$use_restic" = 1 ]; then
        tools+=(run_restic)
        # The repository holds the tree before the first round, so each
        # round's backup stores one changed file.
        rm -rf "restic-$n"
        echo "restic: a first snapshot of tree-$n..." >&2
        restic -r "restic-$n" init --quiet > /dev/null
        restic -r "restic-$n" backup --quiet "tree-$n" > /dev/null
    fi
    for round in $(seq 1 "$rounds"); do
        echo "$n files, round $round of $rounds..." >&2
        for ((i = 0; i < ${#tools[@]}; i++)); do
            "${tools[$(((round - 1 + i) % ${#tools[@]}))]}" "$n"
        done
    done
    rm -rf "store-$n" "mirror-$n" "copy-$n" "restic-$n"
done

report "$results"
echo "(medians of $rounds rounds in rotated order; work folder $work, results in $results)"
