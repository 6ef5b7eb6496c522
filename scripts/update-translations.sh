#!/usr/bin/env bash
# Brings translations/harbex_ar.ts up to date with the texts in src/ (new
# texts arrive unfinished; translate them, then build). Needs qt6-l10n-tools.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
"$lupdate" -locations none -no-obsolete -target-language ar src -ts translations/harbex_ar.ts
