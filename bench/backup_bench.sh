#!/usr/bin/env bash
# Compares a backup run of Harbex with the standard tools on this machine:
#  - a first backup of a generated tree (about 1 GiB in 10,000 files) against
#    `cp -a` of the same tree followed by `sync -f` (a backup that says "Done"
#    is on disk, so the anchor flushes too);
#  - a run with nothing changed against `rsync -a` with nothing to do.
# Usage: bench/backup_bench.sh [build-dir] [work-dir] [rounds]
set -euo pipefail

build=${1:-build}
work=${2:-$(mktemp -d /var/tmp/harbex-bench.XXXXXX)}
rounds=${3:-3}
harbex=$(readlink -f "$build/src/harbex")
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

printf 'BackupTo: %s\r\nBackages: 3\r\n%s/\r\n' "$work/store" "$work/tree" > list.hxl

cp_times=() first_times=() rsync_times=() again_times=()
for r in $(seq "$rounds"); do
    rm -rf copy store; mkdir store; sync
    t0=$(now); cp -a tree copy; sync -f copy; t1=$(now)
    cp_times+=("$(elapsed "$t0" "$t1")")
    rm -rf copy; sync

    t0=$(now); "$harbex" /B "$work/list.hxl" > /dev/null; t1=$(now)
    first_times+=("$(elapsed "$t0" "$t1")")

    rm -rf mirror; rsync -a tree/ mirror/
    # Let the writes of both copies reach the disk first, so that neither
    # run with nothing to do competes with them; then time both in turn.
    sync
    for k in 1 2 3; do
        t0=$(now); rsync -a tree/ mirror/; t1=$(now)
        rsync_times+=("$(elapsed "$t0" "$t1")")
        t0=$(now); "$harbex" /B "$work/list.hxl" > /dev/null; t1=$(now)
        again_times+=("$(elapsed "$t0" "$t1")")
    done
done

cp_m=$(median "${cp_times[@]}"); first_m=$(median "${first_times[@]}")
rsync_m=$(median "${rsync_times[@]}"); again_m=$(median "${again_times[@]}")
echo "first backup:   harbex ${first_m}s   cp -a + sync -f ${cp_m}s   ratio $(python3 -c "print(f'{$first_m/$cp_m:.2f}')")"
echo "nothing to do:  harbex ${again_m}s   rsync -a ${rsync_m}s   ratio $(python3 -c "print(f'{$again_m/$rsync_m:.2f}')")"
echo "(medians of $rounds rounds, three runs with nothing to do in each; work folder $work)"
