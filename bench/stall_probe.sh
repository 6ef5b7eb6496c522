#!/usr/bin/env bash
# The stall probe and the restore's speed against the backup's, on generated
# trees: a backup from the main window and a restore of the folder in its
# place, each timed, with the longest gap between two turns of the window
# thread's event loop (a 10 ms timer) during each job.
#  - the 10,000-file tree of bench/backup_bench.sh (100 folders of 100 files,
#    about 1 GiB): the restore's time against the backup's;
#  - a tree of 30,000 files (300 folders of 100, 1 to 16 KiB): the longest
#    gaps during the backup and the restore.
# Each job runs in a fresh process, the rounds one after another; medians.
# Usage: bench/stall_probe.sh [build-dir] [work-dir] [rounds]
set -euo pipefail

build=${1:-build}
work=${2:-$(mktemp -d /var/tmp/harbex-stall.XXXXXX)}
rounds=${3:-5}
cmake --build "$build" --target stall_probe >/dev/null
probe=$(readlink -f "$build/bench/stall_probe")
mkdir -p "$work"
cd "$work"
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"

if [ ! -d tree ]; then
    echo "generating the tree (10,000 files, about 1 GiB)..." >&2
    python3 - <<'PY'
import os, random
random.seed(7)
for d in range(100):
    folder = f"tree/dir{d:03d}"
    os.makedirs(folder, exist_ok=True)
    for f in range(100):
        with open(f"{folder}/file{f:03d}.bin", "wb") as out:
            out.write(os.urandom(random.randint(40_000, 175_000)))
PY
fi
if [ ! -d many ]; then
    echo "generating the tree of 30,000 files..." >&2
    python3 - <<'PY'
import os, random
random.seed(13)
for d in range(300):
    folder = f"many/d{d // 30:02d}/d{d:03d}"
    os.makedirs(folder, exist_ok=True)
    for f in range(100):
        with open(f"{folder}/f{f:03d}.dat", "wb") as out:
            out.write(os.urandom(random.randint(1024, 16384)))
PY
fi

median() { python3 -c "import sys,statistics; print(f'{statistics.median(map(float, sys.argv[1:])):.3f}')" "$@"; }

for tree in tree many; do
    backup=() restore=() ratio=() backupGap=() restoreGap=()
    for round in $(seq "$rounds"); do
        out=$("$probe" "$work/$tree" "$work/probe-$tree")
        echo "$tree round $round: $(echo "$out" | tr '\n' ' ')" >&2
        backup+=("$(echo "$out" | sed -n 's/^backup: \([0-9.]*\) s.*/\1/p')")
        restore+=("$(echo "$out" | sed -n 's/^restore: \([0-9.]*\) s.*/\1/p')")
        backupGap+=("$(echo "$out" | sed -n 's/^backup: .*turns \([0-9]*\) ms/\1/p')")
        restoreGap+=("$(echo "$out" | sed -n 's/^restore: .*turns \([0-9]*\) ms/\1/p')")
        ratio+=("$(echo "$out" | sed -n 's/^restore\/backup time: \([0-9.]*\);.*/\1/p')")
    done
    echo "$tree: backup $(median "${backup[@]}") s, restore $(median "${restore[@]}") s," \
        "restore/backup $(median "${ratio[@]}"); longest gap: backup $(median "${backupGap[@]}") ms" \
        "(most $(printf '%s\n' "${backupGap[@]}" | sort -n | tail -1)), restore $(median "${restoreGap[@]}") ms" \
        "(most $(printf '%s\n' "${restoreGap[@]}" | sort -n | tail -1))"
done
