#!/usr/bin/env bash
# Installs what is needed, builds Harbex and starts it on its default list.
# Extra arguments are handed to the program (for example /B).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec ./build/src/harbex "$@"
