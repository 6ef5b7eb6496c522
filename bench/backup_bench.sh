#!/usr/bin/env bash
# Compares backup runs of Harbex with the standard tools on this machine, on
# one generated tree (about 1 GiB in 10,000 files, 100 folders of 100):
#  - a first backup against `cp -a` of the same tree followed by `sync -f` (a
#    backup that says "Done" is on disk, so the anchor flushes too);
#  - a run with nothing changed (every entry compared with copy 1) against
#    `rsync -a` with nothing to do;
#  - a run with one file of the tree changed (a new generation, whose other
#    files are shared with the one before) against `rsync -a --link-dest` of
#    the previous mirror into a new folder, followed by `sync -f` (Harbex
#    flushes a new copy before it renumbers the store; the figure without
#    the flush is shown too);
#  - the space that second generation adds to the store (`du -s` of the whole
#    store, which counts a file shared by two generations once), against the
#    size of the tree;
#  - for reference, the program's own start: a run of a list without items.
# Each round measures every tool once (the runs with nothing to do and with
# one file changed three times each), in an order that rotates from round to
# round, so that no tool always runs first (on a cold cache, or right after
# the other's writes); the figures are the medians over all rounds. The last
# lines printed are the rows of the README's performance table, in Markdown.
# Time and peak memory on trees of 100,000 and 1,000,000 small files:
# bench/scale_bench.sh.
# Usage: bench/backup_bench.sh [build-dir] [work-dir] [rounds, at least 5]
set -euo pipefail

build=${1:-build}
work=${2:-$(mktemp -d /var/tmp/harbex-bench.XXXXXX)}
rounds=${3:-5}
[ "$rounds" -ge 5 ] || { echo "rounds: at least 5" >&2; exit 2; }
harbex=$(readlink -f "$build/src/harbex")
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
mkdir -p "$work"
cd "$work"

export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"

if [ ! -d tree ]; then
    echo "generating the tree (10,000 files, about 1 GiB)..." >&2
    python3 - <<'PY'
import os, random
random.seed(7)
total = 0
for d in range(100):
    folder = f"tree/dir{d:03d}"
    os.makedirs(folder, exist_ok=True)
    for f in range(100):
        size = random.randint(40_000, 175_000)   # mean about 107 KB
        with open(f"{folder}/file{f:03d}.bin", "wb") as out:
            out.write(os.urandom(size))
        total += size
print(f"{total / 2**30:.2f} GiB", flush=True)
PY
fi

now() { date +%s.%N; }
elapsed() { python3 -c "print(f'{$2 - $1:.3f}')"; }
median() { python3 -c "import sys,statistics; print(f'{statistics.median(map(float, sys.argv[1:])):.3f}')" "$@"; }
median_int() { python3 -c "import sys,statistics; print(int(statistics.median(map(int, sys.argv[1:]))))" "$@"; }
ratio() { python3 -c "print(f'{$1/$2:.2f}')"; }
# Seconds and kilobytes of the largest resident set of a command: "S KB".
timed_peak() { /usr/bin/time -f '%e %M' -o "$work/time.out" "$@" > /dev/null 2>&1; tail -1 "$work/time.out"; }
# Kilobytes a folder takes, a file with several names counted once.
usage_kb() { du -sk "$1" | cut -f1; }
# Changes one file of the tree: new bytes of the same size, a new time.
change_one() {
    python3 -c "
import os, sys
p = sys.argv[1]
size = os.path.getsize(p)
with open(p, 'r+b') as f:
    f.write(os.urandom(size))
" "tree/dir042/file042.bin"
    touch -d "@$(( $(date +%s) - 5 ))" tree/dir042/file042.bin
}
# Runs the measurements named in an order that starts at the offset-th (modulo
# their number): rotated OFFSET NAME...
rotated() {
    local offset=$1
    shift
    local names=("$@") n=$# i
    for ((i = 0; i < n; i++)); do
        "${names[$(((offset + i) % n))]}"
    done
}

printf 'BackupTo: %s\r\nBackages: 3\r\n%s/\r\n' "$work/store" "$work/tree" > list.hxl
printf 'BackupTo: %s\r\nBackages: 3\r\n' "$work/store" > empty.hxl

cp_times=() first_times=() rsync_times=() again_times=() link_times=() link_unflushed_times=() changed_times=()
start_times=() added_kb=() start_kb=()

# A first backup: `cp -a` + `sync -f`, and Harbex into an empty store.
measure_cp() {
    rm -rf copy; sync
    local t0 t1
    t0=$(now); cp -a tree copy; sync -f copy; t1=$(now)
    cp_times+=("$(elapsed "$t0" "$t1")")
    rm -rf copy; sync
}
measure_first() {
    rm -rf store; mkdir store; sync
    local t0 t1
    t0=$(now); "$harbex" /B "$work/list.hxl" > /dev/null; t1=$(now)
    first_times+=("$(elapsed "$t0" "$t1")")
}
# Nothing to do: rsync into its mirror, Harbex into its store, and the
# program's start alone.
measure_rsync_again() {
    local t0 t1
    t0=$(now); rsync -a tree/ mirror/; t1=$(now)
    rsync_times+=("$(elapsed "$t0" "$t1")")
}
measure_again() {
    local t0 t1
    t0=$(now); "$harbex" /B "$work/list.hxl" > /dev/null; t1=$(now)
    again_times+=("$(elapsed "$t0" "$t1")")
}
measure_start() {
    local t0 t1
    t0=$(now); "$harbex" /B "$work/empty.hxl" > /dev/null; t1=$(now)
    start_times+=("$(elapsed "$t0" "$t1")")
}
# One file changed: a new generation of the store, and a new mirror linked
# to the one before.
measure_changed() {
    local before t0 t1
    before=$(usage_kb store)
    t0=$(now); "$harbex" /B "$work/list.hxl" > /dev/null; t1=$(now)
    changed_times+=("$(elapsed "$t0" "$t1")")
    added_kb+=("$(( $(usage_kb store) - before ))")
}
measure_link() {
    local t0 t1 t2
    t0=$(now); rsync -a --link-dest="$work/$previous" tree/ "gen-$k/"; t1=$(now); sync -f "gen-$k"; t2=$(now)
    link_times+=("$(elapsed "$t0" "$t2")")
    link_unflushed_times+=("$(elapsed "$t0" "$t1")")
}
measure_start_kb() {
    local s kb
    read -r s kb < <(timed_peak "$harbex" /B "$work/empty.hxl")
    start_kb+=("$kb")
}

for r in $(seq 0 $((rounds - 1))); do
    echo "round $((r + 1)) of $rounds..." >&2
    rm -rf mirror gen-*
    rotated "$r" measure_first measure_cp

    rsync -a tree/ mirror/
    # Let the writes of both copies reach the disk first, so that no run with
    # nothing to do competes with them.
    sync
    for k in 0 1 2; do
        rotated "$((r + k))" measure_rsync_again measure_again measure_start
    done

    previous=mirror
    for k in 1 2 3; do
        change_one
        sync
        rotated "$((r + k))" measure_changed measure_link
        previous="gen-$k"
    done

    measure_start_kb
done
rm -rf mirror gen-* store

tree_kb=$(usage_kb tree)
cp_m=$(median "${cp_times[@]}"); first_m=$(median "${first_times[@]}")
rsync_m=$(median "${rsync_times[@]}"); again_m=$(median "${again_times[@]}")
link_m=$(median "${link_times[@]}"); changed_m=$(median "${changed_times[@]}")
link_unflushed_m=$(median "${link_unflushed_times[@]}")
start_m=$(median "${start_times[@]}")
added_m=$(median_int "${added_kb[@]}")
start_kb_m=$(median_int "${start_kb[@]}")

echo "first backup:      harbex ${first_m}s   cp -a + sync -f ${cp_m}s   ratio $(ratio "$first_m" "$cp_m")"
echo "nothing to do:     harbex ${again_m}s   rsync -a ${rsync_m}s   ratio $(ratio "$again_m" "$rsync_m")"
echo "one file changed:  harbex ${changed_m}s   rsync -a --link-dest + sync -f ${link_m}s   ratio $(ratio "$changed_m" "$link_m")"
echo "                   (rsync -a --link-dest without the flush ${link_unflushed_m}s   ratio $(ratio "$changed_m" "$link_unflushed_m"))"
echo "second generation: adds ${added_m} KiB to the store, the tree takes ${tree_kb} KiB: $(python3 -c "print(f'{100 * $added_m / $tree_kb:.3f}')") %"
echo "for reference, the program's start (a list without items): ${start_m}s, ${start_kb_m} KiB"
echo "(medians of $rounds rounds in rotated order, three runs with nothing to do and three with one file changed in each; work folder $work)"
echo
echo "| what | Harbex | standard tool | ratio |"
echo "|---|---|---|---|"
echo "| first backup of the folder | ${first_m} s | \`cp -a\` + \`sync -f\`: ${cp_m} s | $(ratio "$first_m" "$cp_m") |"
echo "| a run with nothing changed (every entry compared with copy 1) | ${again_m} s | \`rsync -a\` with nothing to do: ${rsync_m} s | $(ratio "$again_m" "$rsync_m") |"
echo "| one file changed: a new generation | ${changed_m} s | \`rsync -a --link-dest=PREVIOUS\` into a new folder + \`sync -f\`: ${link_m} s | $(ratio "$changed_m" "$link_m") |"
echo "| the space that generation adds (\`du -s\` of the whole store) | ${added_m} KiB | the tree: ${tree_kb} KiB | $(python3 -c "print(f'{100 * $added_m / $tree_kb:.2f}')") % |"
echo "| the program's own start (a list without items) | ${start_m} s, ${start_kb_m} KiB | | |"
