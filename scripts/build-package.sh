#!/usr/bin/env bash
# Builds the Debian package (cpack -G DEB in ./build), unpacks it into a
# scratch root with dpkg -x and runs the program from there, as installed:
# --version, and /B on a small list. Needs dpkg-dev and file (dpkg-shlibdeps).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build

fail() {
    echo "build-package: $*" >&2
    exit 1
}

[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/harbex_*.deb
(cd "$build" && cpack -G DEB)
debs=("$build"/harbex_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no package"
deb=${debs[0]}

# The Qt 6 runtime it needs.
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 libqt6svg6; do
    grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "the package does not depend on $p: $depends"
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
harbex=$scratch/root/usr/bin/harbex
[ -x "$harbex" ] || fail "no usr/bin/harbex in the package"

# Run as a user without a display would, in a home of its own.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export HOME=$scratch/home
export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config
mkdir -p "$HOME/Documents" "$HOME/Backup"

version=$("$harbex" --version)
[ "$version" = "harbex $(dpkg-deb -f "$deb" Version)" ] || fail "--version printed: $version"

printf 'report\n' >"$HOME/Documents/report.txt"
printf 'BackupTo: %s\r\nBackages: 3\r\n%s\r\n' "$HOME/Backup" "$HOME/Documents/report.txt" >"$HOME/Small.hxl"
status=0
"$harbex" /B "$HOME/Small.hxl" >"$scratch/out.txt" 2>"$scratch/err.txt" || status=$?
if [ "$status" -ne 0 ]; then
    cat "$scratch/out.txt" "$scratch/err.txt" >&2
    fail "harbex /B ended with status $status"
fi
[ "$(cat "$HOME/Backup/report«0001».txt")" = report ] || fail "harbex /B made no copy of report.txt"
# The run's report is kept in the run log.
log=$XDG_DATA_HOME/Harbex/logs/harbex.log
grep -q "report.txt" "$log" && [ "$(tail -n 1 "$log")" = "Ended with exit status 0" ] ||
    fail "the run log $log does not hold the run's report"

echo "build-package: $(basename "$deb") installs and runs"
