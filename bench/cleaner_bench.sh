#!/usr/bin/env bash
# Compares Harbex's temporary-file cleaner with `find DIR -mindepth 1 -delete`
# on the same tree: 20,000 files of 1 KB in 2,000 folders (200 folders of
# the top, each with 9 sub-folders, 10 files in every folder), all changed
# two hours ago, so that everything may go. The tree is built afresh before
# every run; the medians of the rounds are printed, with their ratio.
# Only the generated tree in the work folder is cleaned. The work folder
# decides what is measured: on a disk (the default, under /var/tmp) the
# journal's writes dominate; on a memory file system (a folder under
# /dev/shm) the work of the two programs themselves.
# Usage: bench/cleaner_bench.sh [build-dir] [work-dir] [rounds]
set -euo pipefail

build=${1:-build}
work=${2:-}
if [ -z "$work" ]; then
    work=$(mktemp -d /var/tmp/harbex-cleaner-bench.XXXXXX)
    trap 'rm -rf "$work"' EXIT
fi
rounds=${3:-3}
cmake --build "$build" --target cleaner_bench >/dev/null
bench=$(readlink -f "$build/bench/cleaner_bench")
mkdir -p "$work"
tree="$work/tree"

build_tree() {
    rm -rf "$tree"
    python3 - "$tree" <<'PY'
import os, sys, time
root = sys.argv[1]
old = time.time() - 2 * 3600
data = b"t" * 1024
folders = []
for t in range(200):
    top = os.path.join(root, f"build{t:03d}")
    for s in range(10):
        folder = top if s == 0 else os.path.join(top, f"part{s}")
        os.makedirs(folder, exist_ok=True)
        folders.append(folder)
        for f in range(10):
            path = os.path.join(folder, f"obj{f}.tmp")
            with open(path, "wb") as out:
                out.write(data)
            os.utime(path, (old, old))
for folder in reversed(folders):
    os.utime(folder, (old, old))
assert len(folders) == 2000
PY
    sync
}

now() { date +%s.%N; }
elapsed() { python3 -c "print(f'{$2 - $1:.3f}')"; }
median() { python3 -c "import sys,statistics; print(f'{statistics.median(map(float, sys.argv[1:])):.3f}')" "$@"; }

harbex_times=() find_times=()
for r in $(seq "$rounds"); do
    build_tree
    t0=$(now); find "$tree" -mindepth 1 -delete; t1=$(now)
    find_times+=("$(elapsed "$t0" "$t1")")

    build_tree
    t0=$(now); "$bench" "$tree"; t1=$(now)
    harbex_times+=("$(elapsed "$t0" "$t1")")
    left=$(find "$tree" -mindepth 1 | wc -l)
    [ "$left" -eq 0 ] || { echo "the cleaner left $left entries" >&2; exit 1; }
done
rm -rf "$tree"

h=$(median "${harbex_times[@]}"); f=$(median "${find_times[@]}")
echo "20,000 files in 2,000 folders: harbex cleaner ${h}s   find -delete ${f}s   ratio $(python3 -c "print(f'{$h/$f:.2f}')")"
echo "(medians of $rounds rounds; runs: harbex ${harbex_times[*]}, find ${find_times[*]}; work folder $work)"
