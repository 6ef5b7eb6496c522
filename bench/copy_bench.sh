#!/usr/bin/env bash
# Time of a first backup, a run with nothing changed and a run with one file
# changed (a new generation sharing the rest with the copy before) of one
# tree, each repeated and given as the median; with --strace, the system
# calls of each run per file of the tree (strace -f -c), counted once.
# The list is written beside the store in the work folder, so no other
# store is touched. HOME and XDG_* point into the work folder, as in
# scale_bench.sh.
#
# Usage: bench/copy_bench.sh --tree DIR [--build DIR] [--work DIR]
#                            [--rounds N] [--strace]
set -euo pipefail

build=build-bench
work=/var/tmp/copypath-bench
tree=
rounds=3
use_strace=0
while [ $# -gt 0 ]; do
    case $1 in
    --build) build=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --tree) tree=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --strace) use_strace=1; shift ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1 (see --help)" >&2; exit 2 ;;
    esac
done
[ -d "$tree" ] || { echo "no tree at '$tree' (--tree)" >&2; exit 2; }
harbex=$(readlink -f "$build/src/harbex")
[ -x "$harbex" ] || { echo "no program at $build/src/harbex: build it first" >&2; exit 2; }
tree=$(readlink -f "$tree")
mkdir -p "$work/home"
work=$(readlink -f "$work")
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
unset DISPLAY WAYLAND_DISPLAY
store="$work/store"
list="$work/list.hxl"
printf 'BackupTo: %s\r\nBackages: 3\r\n%s/\r\n' "$store" "$tree" > "$list"
files=$(find "$tree" -type f | wc -l)

# The same file each time, given new bytes of its size and a new time.
changed_file=$(find "$tree" -type f | sort | sed -n "$(((files + 1) / 2))p")
change_one() {
    python3 -c "
import os, sys
p = sys.argv[1]
with open(p, 'r+b') as f:
    f.write(os.urandom(os.path.getsize(p)))
" "$changed_file"
    touch "$changed_file"
}

seconds() {
    local t0 t1
    t0=$(date +%s%N)
    "$@" > /dev/null 2>&1 || echo "  status $? from $*" >&2
    t1=$(date +%s%N)
    echo "$(((t1 - t0) / 1000000))"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)] / 1000}'; }

first=() again=() changed=()
for ((r = 1; r <= rounds; r++)); do
    rm -rf "$store"; mkdir "$store"; sync
    first+=("$(seconds "$harbex" /B "$list")")
    sync
    again+=("$(seconds "$harbex" /B "$list")")
    change_one
    changed+=("$(seconds "$harbex" /B "$list")")
    sync
done
echo "files: $files  rounds: $rounds"
echo "first backup: $(printf '%s\n' "${first[@]}" | median) s  (${first[*]} ms)"
echo "no change:    $(printf '%s\n' "${again[@]}" | median) s  (${again[*]} ms)"
echo "one change:   $(printf '%s\n' "${changed[@]}" | median) s  (${changed[*]} ms)"

if [ "$use_strace" = 1 ]; then
    # strace -c rows: % time, seconds, usecs/call, calls, [errors,] name.
    per_file() {
        awk -v n="$files" '$1 ~ /^[0-9.]+$/ && (NF == 5 || NF == 6) && $NF != "total" && $4 >= n / 10 {
            printf "  %-18s %6.2f\n", $NF, $4 / n }' "$1"
    }
    for what in first again changed; do
        if [ "$what" = first ]; then rm -rf "$store"; mkdir "$store"; sync; fi
        [ "$what" = changed ] && change_one
        strace -f -c -o "$work/strace-$what.txt" "$harbex" /B "$list" > /dev/null 2>&1 || true
        echo "system calls per file, $what (those at 0.1 a file or more):"
        per_file "$work/strace-$what.txt"
    done
fi
