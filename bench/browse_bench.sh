#!/usr/bin/env bash
# Times looking into stored copies on generated stores:
# - the tree of a 30,000-file folder copy: the first rows a view shows (its
#   top level, one listing), then every folder opened level by level; flat
#   (30,000 files in one folder) and nested (300 folders of 100);
# - a search of 20 generations of a 10,000-file folder whose generations
#   share their unchanged files through hard links: a name in every
#   generation, a pattern matching every file, and `harbex --find` as a whole
#   process, beside `find STORE -iname PATTERN` over the same store.
# The stores are made in the work folder (default: under /var/tmp) and
# removed at the end; the page cache is warm, as after a backup run.
# Usage: bench/browse_bench.sh [build-dir] [work-dir] [rounds]
set -euo pipefail

build=${1:-build}
work=${2:-}
if [ -z "$work" ]; then
    work=$(mktemp -d /var/tmp/harbex-browse-bench.XXXXXX)
    trap 'rm -rf "$work"' EXIT
fi
rounds=${3:-5}
cmake --build "$build" --target browse_bench harbex >/dev/null
bench=$(readlink -f "$build/bench/browse_bench")
harbex=$(readlink -f "$build/src/harbex")

"$bench" make-tree "$work/trees" 30000
"$bench" tree "$work/trees/Flat«0001»" "$rounds"
"$bench" tree "$work/trees/Nested«0001»" "$rounds"

"$bench" make-generations "$work/store" 20 10000
"$bench" search "$work/store" "file-04242.txt" "$rounds"
"$bench" search "$work/store" "FILE-*.TXT" "$rounds"

now() { date +%s.%N; }
median() { python3 -c "import sys,statistics; print(f'{statistics.median(map(float, sys.argv[1:])):.3f}')" "$@"; }
home=$(mktemp -d "$work/home.XXXXXX")
harbex_times=() find_times=()
for r in $(seq "$rounds"); do
    t0=$(now)
    HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config DISPLAY= WAYLAND_DISPLAY= \
        "$harbex" --find "file-04242.txt" "$work/store" >/dev/null 2>&1
    t1=$(now)
    find "$work/store" -iname "file-04242.txt" >/dev/null
    t2=$(now)
    harbex_times+=("$(python3 -c "print($t1 - $t0)")")
    find_times+=("$(python3 -c "print($t2 - $t1)")")
done
h=$(median "${harbex_times[@]}"); f=$(median "${find_times[@]}")
echo "20 generations of 10,000 files: harbex --find ${h}s   find -iname ${f}s   ratio $(python3 -c "print(f'{$h/$f:.2f}')") (medians of $rounds)"
