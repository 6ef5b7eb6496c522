#!/usr/bin/env bash
# Builds a scratch MIME database from the backup list's type and checks that
# a .hxl file (any letter case) is a Harbex list there.
# Usage: check_mime.sh MIME-XML
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/packages"
cp "$1" "$scratch/packages/harbex.xml"
update-mime-database "$scratch"
grep -q '^application/x-harbex-list$' "$scratch/types"
grep -q ':application/x-harbex-list:\*\.hxl' "$scratch/globs2"
# No case-sensitive flag: *.HXL is a list too.
if grep ':application/x-harbex-list:\*\.hxl' "$scratch/globs2" | grep -q ':cs'; then
    echo "the *.hxl glob is case-sensitive"
    exit 1
fi
