#!/usr/bin/env bash
# Installs the Debian 12 packages Harbex needs to build, run and test.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-l10n-tools
    libgtest-dev googletest
    desktop-file-utils
    fonts-dejavu-core
    appstream man-db groff-base shared-mime-info
    dpkg-dev file
    dbus-daemon
    libqt6svg6 qt6-translations-l10n
    clang libclang-rt-14-dev
    rsync
    time
    acl attr
    exfat-fuse exfatprogs fuse3
    util-linux mount
    systemd faketime diffutils
)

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
