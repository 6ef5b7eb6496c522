#!/usr/bin/env bash
# Times "harbex /V" on the tree bench/backup_bench.sh generates (about 1 GiB
# in 10,000 files, 100 folders of 100; made here the same way when the work
# folder has none) against `diff -r` of the same two trees: the tree and its
# copy 1 in the store. Both read every byte of both trees; the figures are
# with both trees in the page cache (a warm-up run first), medians of the
# rounds. "/V --quick" (sizes and dates only) is shown beside them.
# Usage: bench/verify_bench.sh [build-dir] [work-dir] [rounds]
set -euo pipefail

build=${1:-build}
work=${2:-$(mktemp -d /var/tmp/harbex-bench.XXXXXX)}
rounds=${3:-5}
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
for d in range(100):
    folder = f"tree/dir{d:03d}"
    os.makedirs(folder, exist_ok=True)
    for f in range(100):
        size = random.randint(40_000, 175_000)   # mean about 107 KB
        with open(f"{folder}/file{f:03d}.bin", "wb") as out:
            out.write(os.urandom(size))
PY
fi

rm -rf verify-store
mkdir verify-store
printf 'BackupTo: %s\r\nBackages: 3\r\n%s/\r\n' "$work/verify-store" "$work/tree" > verify.hxl
"$harbex" /B "$work/verify.hxl" > /dev/null
copy="$work/verify-store/tree«0001»"
[ -d "$copy" ] || { echo "no copy 1 in the store" >&2; exit 1; }

now() { date +%s.%N; }
elapsed() { python3 -c "print(f'{$2 - $1:.3f}')"; }
median() { python3 -c "import sys,statistics; print(f'{statistics.median(map(float, sys.argv[1:])):.3f}')" "$@"; }
ratio() { python3 -c "print(f'{$1/$2:.2f}')"; }

# Warm-up: both trees into the page cache.
diff -r tree "$copy" > /dev/null
"$harbex" /V "$work/verify.hxl" > /dev/null

verify_times=() quick_times=() diff_times=()
for r in $(seq "$rounds"); do
    t0=$(now); diff -r tree "$copy" > /dev/null; t1=$(now)
    diff_times+=("$(elapsed "$t0" "$t1")")
    t0=$(now); "$harbex" /V "$work/verify.hxl" > /dev/null; t1=$(now)
    verify_times+=("$(elapsed "$t0" "$t1")")
    t0=$(now); "$harbex" /V --quick "$work/verify.hxl" > /dev/null; t1=$(now)
    quick_times+=("$(elapsed "$t0" "$t1")")
done

v=$(median "${verify_times[@]}")
d=$(median "${diff_times[@]}")
q=$(median "${quick_times[@]}")
echo "| what | Harbex | standard tool | ratio |"
echo "|---|---|---|---|"
echo "| verify copy 1 of the folder against it, every byte | $v s | \`diff -r\` of the two trees: $d s | $(ratio "$v" "$d") |"
echo "| the same, sizes and dates only (\`/V --quick\`) | $q s | | |"
