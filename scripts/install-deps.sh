#!/usr/bin/env bash
# Installs the Debian 12 packages Harbex needs to build, run and test.
# With --run, only those it needs to build the program and run it (what
# scripts/run.sh uses): no test framework, checkers, fuzzing or packaging.
set -euo pipefail

run_packages=(
    build-essential cmake
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-l10n-tools qt6-tools-dev
    fonts-dejavu-core
    libqt6svg6 qt6-translations-l10n
)
test_packages=(
    pkg-config
    libgtest-dev googletest
    desktop-file-utils
    appstream man-db groff-base shared-mime-info
    dpkg-dev file
    dbus-daemon
    clang libclang-rt-14-dev
    rsync
    time
    acl
    exfat-fuse exfatprogs fuse3
    util-linux mount
    systemd faketime diffutils
)

packages=("${run_packages[@]}")
case "${1:-}" in
--run) ;;
"") packages+=("${test_packages[@]}") ;;
*)
    echo "usage: $0 [--run]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
else
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
