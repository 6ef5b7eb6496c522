#!/usr/bin/env bash
# Formats the manual page with every warning on; any warning fails.
# Usage: check_manual.sh PAGE
set -euo pipefail
page=$1
warnings=$(groff -ww -man -z "$page" 2>&1 >/dev/null)
# man adds its own preprocessing (preconv) to the same check.
warnings+=$(man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    printf '%s\n' "$warnings"
    exit 1
fi
