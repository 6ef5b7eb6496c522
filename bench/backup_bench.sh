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
#  - the peak memory (`/usr/bin/time -v`, Debian package `time`) of a first
#    backup and of a run with nothing changed of a second tree of 100,000 small
#    files, against `rsync -a` doing the same;
#  - for reference, the program's own start: a run of a list without items.
# Usage: bench/backup_bench.sh [build-dir] [work-dir] [rounds]
set -euo pipefail

build=${1:-build}
work=${2:-$(mktemp -d /var/tmp/harbex-bench.XXXXXX)}
rounds=${3:-3}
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
if [ ! -d small ]; then
    echo "generating the small tree (100,000 files of 100 to 2,000 bytes)..." >&2
    python3 - <<'PY'
import os, random
random.seed(11)
for d in range(1000):
    folder = f"small/d{d // 100:02d}/d{d:04d}"
    os.makedirs(folder, exist_ok=True)
    for f in range(100):
        with open(f"{folder}/f{f:03d}.txt", "wb") as out:
            out.write(os.urandom(random.randint(100, 2000)))
PY
fi

now() { date +%s.%N; }
elapsed() { python3 -c "print(f'{$2 - $1:.3f}')"; }
median() { python3 -c "import sys,statistics; print(f'{statistics.median(map(float, sys.argv[1:])):.3f}')" "$@"; }
ratio() { python3 -c "print(f'{$1/$2:.2f}')"; }
# Kilobytes of the largest resident set of a command.
peak_kb() { /usr/bin/time -f '%M' -o "$work/time.out" "$@" > /dev/null 2>&1; tail -1 "$work/time.out"; }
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

printf 'BackupTo: %s\r\nBackages: 3\r\n%s/\r\n' "$work/store" "$work/tree" > list.hxl
printf 'BackupTo: %s\r\nBackages: 3\r\n%s/\r\n' "$work/small-store" "$work/small" > small.hxl
printf 'BackupTo: %s\r\nBackages: 3\r\n' "$work/store" > empty.hxl

cp_times=() first_times=() rsync_times=() again_times=() link_times=() link_unflushed_times=() changed_times=() start_times=()
added_kb=()
for r in $(seq "$rounds"); do
    rm -rf copy store mirror gen-*; mkdir store; sync
    t0=$(now); cp -a tree copy; sync -f copy; t1=$(now)
    cp_times+=("$(elapsed "$t0" "$t1")")
    rm -rf copy; sync

    t0=$(now); "$harbex" /B "$work/list.hxl" > /dev/null; t1=$(now)
    first_times+=("$(elapsed "$t0" "$t1")")

    rsync -a tree/ mirror/
    # Let the writes of both copies reach the disk first, so that neither
    # run with nothing to do competes with them; then time both in turn.
    sync
    for k in 1 2 3; do
        t0=$(now); rsync -a tree/ mirror/; t1=$(now)
        rsync_times+=("$(elapsed "$t0" "$t1")")
        t0=$(now); "$harbex" /B "$work/list.hxl" > /dev/null; t1=$(now)
        again_times+=("$(elapsed "$t0" "$t1")")
        t0=$(now); "$harbex" /B "$work/empty.hxl" > /dev/null; t1=$(now)
        start_times+=("$(elapsed "$t0" "$t1")")
    done

    # One file changed, three times in turn: each time a new generation of
    # the store, and a new mirror linked to the one before.
    previous=mirror
    for k in 1 2 3; do
        change_one
        sync
        before_kb=$(usage_kb store)
        t0=$(now); "$harbex" /B "$work/list.hxl" > /dev/null; t1=$(now)
        changed_times+=("$(elapsed "$t0" "$t1")")
        added_kb+=("$(( $(usage_kb store) - before_kb ))")
        t0=$(now); rsync -a --link-dest="$work/$previous" tree/ "gen-$k/"; t1=$(now); sync -f "gen-$k"; t2=$(now)
        link_times+=("$(elapsed "$t0" "$t2")")
        link_unflushed_times+=("$(elapsed "$t0" "$t1")")
        previous="gen-$k"
    done
done
rm -rf mirror gen-*

tree_kb=$(usage_kb tree)
cp_m=$(median "${cp_times[@]}"); first_m=$(median "${first_times[@]}")
rsync_m=$(median "${rsync_times[@]}"); again_m=$(median "${again_times[@]}")
link_m=$(median "${link_times[@]}"); changed_m=$(median "${changed_times[@]}")
link_unflushed_m=$(median "${link_unflushed_times[@]}")
start_m=$(median "${start_times[@]}")
added_m=$(python3 -c "import sys,statistics; print(int(statistics.median(map(int, sys.argv[1:]))))" "${added_kb[@]}")

# Peak memory on 100,000 small files: a first backup and a run with nothing
# to do, of Harbex and of rsync.
rm -rf small-store small-mirror; mkdir small-store; sync
h_start_kb=$(peak_kb "$harbex" /B "$work/empty.hxl")
h_first_kb=$(peak_kb "$harbex" /B "$work/small.hxl")
h_again_kb=$(peak_kb "$harbex" /B "$work/small.hxl")
r_first_kb=$(peak_kb rsync -a small/ small-mirror/)
r_again_kb=$(peak_kb rsync -a small/ small-mirror/)
rm -rf small-store small-mirror

echo "first backup:      harbex ${first_m}s   cp -a + sync -f ${cp_m}s   ratio $(ratio "$first_m" "$cp_m")"
echo "nothing to do:     harbex ${again_m}s   rsync -a ${rsync_m}s   ratio $(ratio "$again_m" "$rsync_m")"
echo "one file changed:  harbex ${changed_m}s   rsync -a --link-dest + sync -f ${link_m}s   ratio $(ratio "$changed_m" "$link_m")"
echo "                   (rsync -a --link-dest without the flush ${link_unflushed_m}s   ratio $(ratio "$changed_m" "$link_unflushed_m"))"
echo "second generation: adds ${added_m} KiB to the store, the tree takes ${tree_kb} KiB: $(python3 -c "print(f'{100 * $added_m / $tree_kb:.3f}')") %"
echo "peak memory, 100,000 files, first backup:  harbex ${h_first_kb} KiB   rsync -a ${r_first_kb} KiB   ratio $(ratio "$h_first_kb" "$r_first_kb")"
echo "peak memory, 100,000 files, nothing to do: harbex ${h_again_kb} KiB   rsync -a ${r_again_kb} KiB   ratio $(ratio "$h_again_kb" "$r_again_kb")"
echo "for reference, the program's start (a list without items): ${start_m}s, ${h_start_kb} KiB"
echo "(medians of $rounds rounds, three runs with nothing to do and three with one file changed in each; work folder $work)"
