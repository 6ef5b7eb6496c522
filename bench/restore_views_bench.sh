#!/usr/bin/env bash
# Times the restore pane's views in the window (offscreen) over generated
# stores: the first rows of a 30,000-file folder copy's tree in its dialog
# (flat, and in folders of 100), and a search of 20 generations of a
# 10,000-file folder from the search field, to the first hit shown and to
# the last. The stores are made by browse_bench in the work folder (default:
# under /var/tmp) and removed at the end.
# Usage: bench/restore_views_bench.sh [build-dir] [work-dir] [rounds]
set -euo pipefail

build=${1:-build}
work=${2:-}
if [ -z "$work" ]; then
    work=$(mktemp -d /var/tmp/harbex-views-bench.XXXXXX)
    trap 'rm -rf "$work"' EXIT
fi
rounds=${3:-5}
cmake --build "$build" --target browse_bench restore_views_bench >/dev/null
browse=$(readlink -f "$build/bench/browse_bench")
views=$(readlink -f "$build/bench/restore_views_bench")

"$browse" make-tree "$work/trees" 30000 >/dev/null
"$views" tree "$work/trees/Flat«0001»" "$rounds"
"$views" tree "$work/trees/Nested«0001»" "$rounds"

"$browse" make-generations "$work/store" 20 10000 >/dev/null
"$views" search "$work/store" "file-04242.txt" "$rounds"
"$views" search "$work/store" "FILE-*.TXT" "$rounds"
