#!/usr/bin/env bash
# Builds the program alone (no test suite, no benchmarks) in ./build-run,
# installing only the Debian packages it needs to build and run, and starts
# it on its default list. Extra arguments are handed to the program (for
# example /B). scripts/test.sh builds and runs everything in ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --run
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHARBEX_BUILD_TESTS=OFF -DHARBEX_BUILD_BENCHMARKS=OFF
cmake --build build-run -j"$(nproc)"
exec ./build-run/src/harbex "$@"
